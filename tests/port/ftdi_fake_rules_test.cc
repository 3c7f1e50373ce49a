// SPDX-License-Identifier: MIT
// The fake libftdi keeps libftdi 1.5's return codes and the MPSSE's answers,
// so that the backend's handling of them is tested against what the library
// and the chip do: calls on a context that is not open, the open's failures,
// the transfers' failures once the adapter is gone, the MPSSE's reads (held
// until "send immediate"), its answer to an invalid command, and a command
// it does not know, which ends the test program.
#include <ftdi.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/port/fake_device_support.h"
#include "tests/support/ftdi_fake/ftdi_fake.h"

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
}

TEST_F(FtdiFakeRules, TheMpsseAnswersReadsAtSendImmediateAndInvalidCommandsAtOnce) {
  Start();
  OpenMpsse();
  EXPECT_EQ(Write({0xAA}), 1);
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

TEST_F(FtdiFakeRules, NoMpsseOnAChipWithoutOne) {
  ftdi_fake::Settings r;
  r.adapters = {{"R", "A50285BI"}};
  Start(r);
  ASSERT_EQ(ftdi_usb_open_desc_index(ctx_, 0x0403, 0x6001, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ctx_->type, TYPE_R);
  EXPECT_EQ(ftdi_set_bitmode(ctx_, 0, BITMODE_MPSSE), -1);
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
