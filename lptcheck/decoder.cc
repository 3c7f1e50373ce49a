// SPDX-License-Identifier: MIT
#include "lptcheck/decoder.h"

#include <cstdio>

#include "lptcheck/transfer_descriptions.h"

namespace lptcheck {

// Feeds each level word to the device models and turns their callbacks into events for the one
// Report. Consecutive LCD data writes gather in text_, and EndText sends that text before any
// other event goes out, which keeps the report in order. Findings are drained separately by
// TakeFindings, which also keeps the counts behind the summary and the exit status. OnEnd closes
// the text, takes the last findings and sends the summary with the display's final contents.
Decoder::Decoder(const DecodeSettings& settings, const VcdHeader& header, Report* report)
    : report_(report),
      settings_(settings),
      header_(header),
      devices_(header,
               DeviceSettings{settings.columns, header.tick_fs, header.resolution,
                              settings.lcd_timing, settings.bus_bits},
               this),
      wants_lcd_(report->Wants(Event::Kind::kInstruction) || report->Wants(Event::Kind::kText)) {}

void Decoder::OnLevels(std::uint16_t levels, std::uint16_t known, sim::Ticks t) {
  const unsigned fed = devices_.OnLevels(levels, known, t);
  if (devices_.HasFindings(fed)) TakeFindings(t);
}

void Decoder::TakeFindings(sim::Ticks t) {
  auto report = [&](Event::Kind kind, std::string device, std::string name, std::string detail) {
    EndText();
    Event e;
    e.kind = kind;
    e.t = t;
    e.device = std::move(device);
    e.name = std::move(name);
    e.detail = std::move(detail);
    report_->OnEvent(e);
  };
  for (CaptureDevices::Undecided& u : devices_.TakeUndecided()) {
    ++not_checked_;
    report(Event::Kind::kNotChecked, "", std::move(u.rule), std::move(u.why));
  }
  for (sim::Violation& v : devices_.TakeViolations()) {
    ++violations_;
    report(Event::Kind::kViolation, std::move(v.device), "", std::move(v.what));
  }
}

// A field added to Event must be reset here too, or a reused event carries over the value of the
// one before.
void Decoder::Renew(Event* e, Event::Kind kind, sim::Ticks t, const char* device) {
  // Every field as a new Event has it; the strings cleared in place.
  e->kind = kind;
  e->t = t;
  e->device.assign(device);
  e->name.clear();
  e->detail.clear();
  e->code = -1;
  e->ignored = false;
  e->has_value = false;
  e->value = 0;
  e->value_bits = 0;
  e->has_celsius = false;
  e->celsius = 0;
  e->bits.clear();
}

// Does nothing without an open text, so callers need not ask first.
void Decoder::EndText() {
  if (!text_open_) return;
  text_open_ = false;
  report_->OnEvent(text_);
}

// The address is refreshed after the report, so ReportTransfer still sees where this byte went.
// After 0x80 sets DDRAM address 0, a following character opens a text with code 0, even though the
// counter has moved on by then. The refresh runs even when no LCD events are wanted.
void Decoder::OnLcdTransfer(const sim::Hd44780::Transfer& transfer, sim::Ticks t) {
  if (wants_lcd_) ReportTransfer(transfer, t);
  const sim::Hd44780& lcd = devices_.lcd();
  address_ = lcd.state().address;
  address_in_cgram_ = lcd.state().address_in_cgram;
}

void Decoder::ReportTransfer(const sim::Hd44780::Transfer& transfer, sim::Ticks t) {
  if (transfer.data && !transfer.ignored) {
    // A full text or a change of memory starts a new one with its own time and address: 600
    // characters in a row come out as pieces of 256, 256 and 88.
    if (text_open_ &&
        (text_.detail.size() >= kMaxText || (text_.name == "CGRAM") != address_in_cgram_)) {
      EndText();
    }
    if (!text_open_) {
      Renew(&text_, Event::Kind::kText, t, "lcd");
      text_.name.assign(address_in_cgram_ ? "CGRAM" : "DDRAM");
      text_.code = address_;
      text_open_ = true;
    }
    text_.detail.push_back(static_cast<char>(transfer.byte));
  } else if (!transfer.data) {
    EndText();
    // An instruction's event is kept: the same byte again (a scroll's shift,
    // an address set every cycle) is named once.
    Event& e = instruction_;
    if (!instruction_named_ || e.code != transfer.byte) {
      Renew(&e, Event::Kind::kInstruction, t, "lcd");
      e.code = transfer.byte;
      NameInstruction(transfer.byte, &e);
      instruction_named_ = true;
    }
    // Time and busy state can differ between two equal bytes, so both are set even when the name
    // is reused.
    e.t = t;
    e.ignored = transfer.ignored;
    report_->OnEvent(e);
  } else {
    // A data write the busy LCD ignored gets an event of its own; joined to text_, it would pass
    // for a character that was taken.
    EndText();
    Event& e = event_;
    Renew(&e, transfer.data ? Event::Kind::kText : Event::Kind::kInstruction, t, "lcd");
    e.code = transfer.byte;
    e.ignored = transfer.ignored;
    if (transfer.data) {
      e.name.assign(address_in_cgram_ ? "CGRAM" : "DDRAM");
      e.detail.assign(1, static_cast<char>(transfer.byte));
      e.code = address_;
    } else {
      NameInstruction(transfer.byte, &e);
    }
    report_->OnEvent(e);
  }
}

void Decoder::OnLcdRead(const LcdRead& read, sim::Ticks t) {
  // Asked before EndText, so an unwanted read does not split the open text.
  if (!report_->Wants(Event::Kind::kRead)) return;
  EndText();
  Event& e = event_;
  Renew(&e, Event::Kind::kRead, t, "lcd");
  e.code = read.byte;
  if (read.data) {
    e.name = "data";
  } else {
    char buf[48];
    // Bit 7 is the busy flag and the rest the address: 0x85 gives "busy, address 0x05".
    std::snprintf(buf, sizeof buf, "%s, address 0x%02X", read.byte & 0x80 ? "busy" : "not busy",
                  read.byte & 0x7F);
    e.name = "busy flag";
    e.detail = buf;
  }
  report_->OnEvent(e);
}

void Decoder::OnTransaction(const WireTransaction& transaction, sim::Ticks t) {
  if (!report_->Wants(Event::Kind::kTransaction)) return;
  EndText();
  // As with instructions, a transaction like the last is named once.
  Event& e = transaction_;
  const WireTransaction& x = transaction;
  const WireTransaction& last = last_transaction_;
  // The bit counts are compared too, since equal values sent in different lengths are different
  // transactions.
  if (!transaction_named_ || x.command != last.command || x.command_bits != last.command_bits ||
      x.data != last.data || x.data_bits != last.data_bits) {
    Renew(&e, Event::Kind::kTransaction, t, "ds1620");
    NameTransaction(transaction, &e);
    last_transaction_ = transaction;
    transaction_named_ = true;
  }
  e.t = t;
  report_->OnEvent(e);
}

void Decoder::OnEnd(sim::Ticks t) {
  EndText();
  Summary s;
  s.end = t;
  // This comes before TakeFindings so that whatever it notes is still reported, and both come
  // before the counters are copied, as TakeFindings raises them.
  devices_.NoteDevicesNotSeen();
  TakeFindings(t);
  EndText();
  const sim::Hd44780& lcd = devices_.lcd();
  s.instructions = lcd.state().instructions;
  s.characters = lcd.state().characters;
  s.transactions = devices_.thermometer().state().transactions;
  s.lines = VisibleLines(lcd.state(), settings_.columns, settings_.lines);
  s.lcd_column = settings_.lcd_timing->column;
  s.tick_fs = header_.tick_fs;
  s.resolution = header_.resolution;
  s.violations = violations_;
  s.not_checked = not_checked_;
  report_->OnSummary(s);
}

std::vector<std::string> VisibleLines(const sim::Hd44780State& state, int columns, int lines) {
  constexpr char kBlank = 0x20;
  // Row r of the module: the controller's line and the first position.
  auto row = [&](int line, int offset) {
    std::string out;
    for (int i = 0; i < columns; ++i) {
      if (state.two_lines) {
        // Each controller line is a ring of 40 positions: with shift 30, column 15 of the first
        // row shows position 5.
        out.push_back(static_cast<char>(state.ddram[static_cast<std::size_t>(
            line)][static_cast<std::size_t>((state.shift + offset + i) % 40)]));
      } else if (line == 0 && offset == 0) {
        // One line: 80 positions, the second half in the second array.
        const int p = (state.shift + i) % 80;
        // With shift 35, column 7 is position 42, found at index 2 of the second array.
        out.push_back(static_cast<char>(p < 40 ? state.ddram[0][static_cast<std::size_t>(p)]
                                               : state.ddram[1][static_cast<std::size_t>(p - 40)]));
      } else {
        out.push_back(kBlank);  // a row the controller does not drive in one-line mode
      }
    }
    return out;
  };
  std::vector<std::string> out;
  out.push_back(row(0, 0));
  if (lines >= 2) out.push_back(row(1, 0));
  if (lines == 4) {
    out.push_back(row(0, columns));
    out.push_back(row(1, columns));
  }
  return out;
}

}  // namespace lptcheck
