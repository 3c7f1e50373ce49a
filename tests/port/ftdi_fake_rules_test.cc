// SPDX-License-Identifier: MIT
// The fake libftdi keeps libftdi 1.5's return codes and the MPSSE's answers,
// so that the backend's handling of them is tested against what the library
// and the chip do: calls on a context that is not open, the open's failures,
// the transfers' failures once the adapter is gone, the MPSSE's answers
// (reads and the answer to an invalid command, held until "send
// immediate"), the FT2232C/D's smaller MPSSE, the kernel's serial driver
// given back, and a command it does not know, which ends the test program.
#include <ftdi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/port/fake_device_support.h"
#include "tests/support/ftdi_fake/ftdi_fake.h"
#include "tests/support/temp_dir.h"

namespace {

class FtdiFakeRules : public ::testing::Test {
 protected:
  void Start(ftdi_fake::Settings fake = {}) {
    ftdi_fake::Reset(fake_device::BoardWithPorts({1}), fake);
    ctx_ = ftdi_new();
    ASSERT_NE(ctx_, nullptr);
  }
  void OpenMpsse() {
    ASSERT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6014, nullptr, nullptr, 0), 0);
    ASSERT_EQ(ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE), 0);
  }
  int Write(std::vector<unsigned char> bytes) {
    return ftdi_write_data(ctx_, bytes.data(), static_cast<int>(bytes.size()));
  }
  std::vector<unsigned char> ReadAll() {
    unsigned char buf[16];
    const int n = ftdi_read_data(ctx_, buf, sizeof buf);
    return n < 0 ? std::vector<unsigned char>{} : std::vector<unsigned char>(buf, buf + n);
  }
  void TearDown() override { ftdi_free(ctx_); }

  ftdi_context* ctx_ = nullptr;
};

TEST_F(FtdiFakeRules, CallsOnAContextThatIsNotOpen) {
  Start();
  unsigned char byte = 0;
  EXPECT_EQ(ftdi_write_data(ctx_, &byte, 1), -666);
  EXPECT_EQ(ftdi_read_data(ctx_, &byte, 1), -666);
  EXPECT_STREQ(ftdi_get_error_string(ctx_), "USB device unavailable");
  EXPECT_EQ(ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE), -2);
  EXPECT_EQ(ftdi_usb_reset(ctx_), -2);
  EXPECT_EQ(ftdi_tcioflush(ctx_), -3);
  EXPECT_EQ(ftdi_usb_close(ctx_), 0);
}

TEST_F(FtdiFakeRules, OpensByIndexSerialAndBusAddressWithLibftdisCodes) {
  ftdi_fake::Settings two;
  two.adapters = {{"232H", "ONE"}, {"232H", "TWO"}};
  Start(two);
  ftdi_device_list* list = nullptr;
  EXPECT_EQ(ftdi_usb_find_all(ctx_, &list, 0x0403, 0x6014), 2);
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->next, nullptr);
  ftdi_list_free(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ftdi_usb_find_all(ctx_, &list, 0x0403, 0x6010), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6014, nullptr, nullptr, 2), -3);
  EXPECT_STREQ(ftdi_get_error_string(ctx_), "device not found");
  EXPECT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6014, nullptr, "TWO", 0), 0);
  EXPECT_EQ(ctx_->type, TYPE_232H);
  EXPECT_EQ(ftdi_set_interface(ctx_, INTERFACE_B), -3) << "not once it is open";
  EXPECT_EQ(ftdi_usb_close(ctx_), 0);
  EXPECT_EQ(ftdi_usb_open_bus_addr(ctx_, 1, 10), 0) << "the first one, at address 10";
  EXPECT_EQ(ftdi_usb_close(ctx_), 0);
  EXPECT_EQ(ftdi_usb_open_bus_addr(ctx_, 1, 99), -3);
  // An adapter that is there, but whose configuration cannot be set: -3 too.
  ftdi_fake::Settings config;
  config.refuse = "config";
  ftdi_free(ctx_);
  Start(config);
  EXPECT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6014, nullptr, nullptr, 0), -3);
  EXPECT_STREQ(ftdi_get_error_string(ctx_),
               "unable to set usb configuration. Make sure the default FTDI driver is not in use");
}

TEST_F(FtdiFakeRules, TheMpsseSendsItsAnswersAtSendImmediate) {
  Start();
  OpenMpsse();
  // The answer to an invalid command waits in the chip as any answer does.
  EXPECT_EQ(Write({0xAA}), 1);
  EXPECT_TRUE(ReadAll().empty()) << "held for the latency timer";
  EXPECT_EQ(Write({0x87}), 1);
  EXPECT_EQ(ReadAll(), (std::vector<unsigned char>{0xFA, 0xAA}));
  // AD0-AD3 outputs at 1010, the rest inputs reading their pull-up: 0xFA.
  EXPECT_EQ(Write({0x80, 0x0A, 0x0F, 0x81}), 4);
  EXPECT_TRUE(ReadAll().empty()) << "held for the latency timer";
  EXPECT_EQ(Write({0x87}), 1);
  EXPECT_EQ(ReadAll(), (std::vector<unsigned char>{0xFA}));
  // A command split over two transfers is one command.
  EXPECT_EQ(Write({0x82, 0x08}), 2);
  EXPECT_EQ(Write({0x0F, 0x83, 0x87}), 3);
  EXPECT_EQ(ReadAll(), (std::vector<unsigned char>{0xF8}));  // AC1 released: the DQ wire, high
}

TEST_F(FtdiFakeRules, MpsseOnlyOnTheChannelsThatHaveOne) {
  struct Case {
    const char* chip;
    int product;
    ftdi_chip_type type;
    ftdi_interface channel;
    int mpsse;  // ftdi_set_bitmode's result
  };
  const Case cases[] = {
      {"R", 0x6001, TYPE_R, INTERFACE_A, -1},        {"230X", 0x6015, TYPE_230X, INTERFACE_A, -1},
      {"232H", 0x6014, TYPE_232H, INTERFACE_A, 0},   {"2232H", 0x6010, TYPE_2232H, INTERFACE_B, 0},
      {"2232C", 0x6010, TYPE_2232C, INTERFACE_A, 0}, {"2232C", 0x6010, TYPE_2232C, INTERFACE_B, -1},
  };
  for (const Case& c : cases) {
    ftdi_fake::Settings one;
    one.adapters = {{c.chip, "X"}};
    ftdi_free(ctx_);
    Start(one);
    ASSERT_EQ(ftdi_set_interface(ctx_, c.channel), 0);
    ASSERT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, c.product, nullptr, nullptr, 0), 0);
    EXPECT_EQ(ctx_->type, c.type) << c.chip;
    EXPECT_EQ(ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE), c.mpsse) << c.chip << " " << c.channel;
  }
}

// The FT2232C/D's MPSSE runs on a 6 MHz clock with no divider to switch:
// the H-series clock commands are invalid there, answered as 0xAA is.
TEST_F(FtdiFakeRules, TheFt2232cKnowsNoClockCommandsOfTheHSeries) {
  ftdi_fake::Settings c;
  c.adapters = {{"2232C", "C"}};
  Start(c);
  ASSERT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6010, nullptr, nullptr, 0), 0);
  ASSERT_EQ(ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE), 0);
  EXPECT_EQ(Write({0x8A, 0x8B, 0x86, 0x05, 0x00, 0x87}), 6);
  EXPECT_EQ(ReadAll(), (std::vector<unsigned char>{0xFA, 0x8A, 0xFA, 0x8B}));
}

// libusb's auto-detach gives the channel back to ftdi_sio when libftdi
// releases it in ftdi_usb_close; the default mode, or a context freed
// without a close, leaves the serial driver detached.
TEST_F(FtdiFakeRules, TheSerialDriverComesBackAtCloseInTheReattachMode) {
  struct Case {
    ftdi_module_detach_mode mode;
    bool close;
    bool attached_again;
  };
  const Case cases[] = {{AUTO_DETACH_REATACH_SIO_MODULE, true, true},
                        {AUTO_DETACH_SIO_MODULE, true, false},
                        {AUTO_DETACH_REATACH_SIO_MODULE, false, false}};
  testsupport::TempDir dir("ftdi_fake_rules");
  for (const Case& c : cases) {
    ftdi_fake::Settings logged;
    logged.log_path = dir.File("log");
    unlink(logged.log_path.c_str());
    ftdi_free(ctx_);
    Start(logged);
    ctx_->module_detach_mode = c.mode;
    ASSERT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6014, nullptr, nullptr, 0), 0);
    if (c.close) {
      EXPECT_EQ(ftdi_usb_close(ctx_), 0);
    }
    ftdi_free(ctx_);
    ctx_ = nullptr;
    const std::string log = testsupport::ReadFile(logged.log_path);
    EXPECT_NE(log.find("ftdi_sio detached"), std::string::npos) << log;
    EXPECT_EQ(log.find("ftdi_sio attached again") != std::string::npos, c.attached_again)
        << c.mode << " " << c.close << ":\n"
        << log;
  }
}

TEST_F(FtdiFakeRules, TransfersFailOnceTheAdapterIsGone) {
  ftdi_fake::Settings unplug;
  unplug.unplug_after = 1;
  Start(unplug);
  OpenMpsse();
  EXPECT_EQ(Write({0x85}), 1);
  EXPECT_EQ(Write({0x85}), -1);
  EXPECT_STREQ(ftdi_get_error_string(ctx_), "usb bulk write failed");
  unsigned char byte = 0;
  EXPECT_EQ(ftdi_read_data(ctx_, &byte, 1), -1);
  EXPECT_EQ(ftdi_usb_close(ctx_), -1);
}

TEST_F(FtdiFakeRules, FaultsEndTheTestProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Start();
  EXPECT_DEATH(
      {
        OpenMpsse();
        Write({0x85, 0x8F});
      },
      "unknown MPSSE command 0x8F \\(byte 1 of a transfer of 2\\)");
  EXPECT_DEATH(
      {
        ASSERT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6014, nullptr, nullptr, 0), 0);
        Write({0x80, 0x00, 0xFF});
      },
      "outside MPSSE mode");
  EXPECT_DEATH(
      {
        OpenMpsse();
        Write({0x82, 0x02, 0x0F});  // RS_DQ (AC1) an output at 1
      },
      "RS_DQ \\(AC1\\) driven high push-pull");
}

}  // namespace
