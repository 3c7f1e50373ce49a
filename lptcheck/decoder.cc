// SPDX-License-Identifier: MIT
#include "lptcheck/decoder.h"

#include "lptcheck/transfer_descriptions.h"

namespace lptcheck {

// Passing this makes the decoder the listener of wires_, whose transfers and transactions arrive
// at OnLcdTransfer and OnTransaction. The report is only borrowed and must outlive the decoder.
Decoder::Decoder(int lcd_columns, const VcdHeader& header,
                 const sim::Hd44780WriteTiming& lcd_timing, Report* report)
    : report_(report),
      resolution_(header.resolution),
      lcd_column_(lcd_timing.column),
      wires_(lcd_columns, header.resolution, lcd_timing, this) {}

void Decoder::OnLevels(std::uint16_t levels, std::uint16_t known, sim::Picoseconds t) {
  wires_.OnPins(sim::PinsOfLevelWord(levels), sim::PinsOfLevelWord(known), t);
  if (wires_.HasFindings()) TakeFindings(t);
}

void Decoder::TakeFindings(sim::Picoseconds t) {
  auto report = [&](Event::Kind kind, std::string device, std::string name, std::string detail) {
    // The open text began earlier than this finding, so it has to go out first to keep the events
    // in time order.
    EndText();
    Event e;
    e.kind = kind;
    e.t = t;
    e.device = std::move(device);
    e.name = std::move(name);
    e.detail = std::move(detail);
    report_->OnEvent(e);
  };
  for (sim::Wires::Undecided& u : wires_.TakeUndecided()) {
    ++not_checked_;
    report(Event::Kind::kNotChecked, "", std::move(u.rule), std::move(u.why));
  }
  for (sim::Violation& v : wires_.TakeViolations()) {
    // Counted apart from the undecided rules because Check takes its exit status from the
    // violations alone.
    ++violations_;
    report(Event::Kind::kViolation, std::move(v.device), "", std::move(v.what));
  }
}

void Decoder::EndText() {
  // Makes repeated calls harmless, so every path that reports another event can call this without
  // asking whether a text is open.
  if (!text_open_) return;
  text_open_ = false;
  report_->OnEvent(text_);
}

void Decoder::OnLcdTransfer(const sim::Hd44780::Transfer& transfer, sim::Picoseconds t) {
  const sim::Hd44780& lcd = wires_.lcd();
  if (transfer.data && !transfer.ignored) {
    if (text_open_ &&
        (text_.detail.size() >= kMaxText || (text_.name == "CGRAM") != address_in_cgram_)) {
      EndText();
    }
    if (!text_open_) {
      text_ = Event{};
      text_.kind = Event::Kind::kText;
      text_.t = t;
      text_.device = "lcd";
      text_.name = address_in_cgram_ ? "CGRAM" : "DDRAM";
      // Still the address before this transfer, as address_ is only updated at the end of the
      // function, so it is where the text's first byte went.
      text_.code = address_;
      text_open_ = true;
    }
    text_.detail.push_back(static_cast<char>(transfer.byte));
  } else {
    // Instructions and data the busy LCD ignored are reported singly; an ignored character never
    // joins a text that was really written.
    EndText();
    Event e;
    e.t = t;
    e.device = "lcd";
    e.code = transfer.byte;
    e.ignored = transfer.ignored;
    if (transfer.data) {
      e.kind = Event::Kind::kText;
      e.name = address_in_cgram_ ? "CGRAM" : "DDRAM";
      e.detail = std::string(1, static_cast<char>(transfer.byte));
      e.code = address_;
    } else {
      e.kind = Event::Kind::kInstruction;
      NameInstruction(transfer.byte, &e);
    }
    report_->OnEvent(e);
  }
  // Saved last, for the next transfer: the code above needs the address and memory as they were
  // before this one.
  address_ = lcd.state().address;
  address_in_cgram_ = lcd.state().address_in_cgram;
}

void Decoder::OnTransaction(const sim::WireTransaction& transaction, sim::Picoseconds t) {
  EndText();
  Event e;
  e.kind = Event::Kind::kTransaction;
  e.t = t;
  e.device = "ds1620";
  NameTransaction(transaction, &e);
  report_->OnEvent(e);
}

void Decoder::OnEnd(sim::Picoseconds t) {
  EndText();
  Summary s;
  s.end = t;
  // Has to come before TakeFindings, and that before the counts are copied below, so that the
  // summary includes what is noted only at the end.
  wires_.NoteDevicesNotSeen();
  TakeFindings(t);
  EndText();
  const sim::Hd44780& lcd = wires_.lcd();
  s.instructions = lcd.state().instructions;
  s.characters = lcd.state().characters;
  s.transactions = wires_.thermometer().state().transactions;
  s.lines[0] = lcd.VisibleCodes(0);
  s.lines[1] = lcd.VisibleCodes(1);
  s.lcd_column = lcd_column_;
  s.resolution = resolution_;
  s.violations = violations_;
  s.not_checked = not_checked_;
  report_->OnSummary(s);
}

}  // namespace lptcheck
