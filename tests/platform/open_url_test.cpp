/*
 * Checks which addresses open_url passes on and that it hands them over unchanged. A recording
 * opener takes the place of the desktop, so no browser starts; each sample compares both the
 * returned value and what was recorded. The opener is a process-wide setting, so the fixture
 * installs it before each sample and removes it afterwards.
 */
#include "platform/open_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

std::vector<std::string> opened;
bool record_opening(const std::string& address) {
    opened.push_back(address);
    return true;
}

struct AddressCase {
    const char* address;
    bool opened;
};

class OpenUrl : public ::testing::TestWithParam<AddressCase> {
   protected:
    void SetUp() override {
        opened.clear();
        set_url_opener(record_opening);
    }
    void TearDown() override { set_url_opener(nullptr); }
};

TEST_P(OpenUrl, OnlyWebAddressesReachTheDesktop) {
    const AddressCase& sample = GetParam();
    EXPECT_EQ(open_url(sample.address), sample.opened);
    // A refused address must not reach the opener at all; a false result alone would not show
    // that.
    EXPECT_EQ(opened.size(), sample.opened ? 1u : 0u);
    if (sample.opened) {
        EXPECT_EQ(opened.front(), sample.address);
    }
}

// The scheme is matched without regard to case, and something must follow it. A space or line
// break anywhere refuses the address, even behind a valid scheme.
INSTANTIATE_TEST_SUITE_P(Addresses, OpenUrl,
                         ::testing::Values(AddressCase{"http://example.org/tarnwick", true},
                                           AddressCase{"https://example.org/", true},
                                           AddressCase{"HTTPS://EXAMPLE.ORG", true},
                                           AddressCase{"", false}, AddressCase{"http://", false},
                                           AddressCase{"https://", false},
                                           AddressCase{"example.org", false},
                                           AddressCase{"file:///etc/passwd", false},
                                           AddressCase{"javascript:alert(1)", false},
                                           AddressCase{"ftp://example.org/", false},
                                           AddressCase{"/usr/bin/xterm", false},
                                           AddressCase{" http://example.org", false},
                                           AddressCase{"http://example.org/a b", false},
                                           AddressCase{"http://example.org/\n--option", false},
                                           AddressCase{"httpx://example.org", false}));

TEST(OpenUrlWithoutOpener, OpensNothing) {
    set_url_opener(nullptr);
    EXPECT_FALSE(open_url("https://example.org/"));
}

}  // namespace
}  // namespace tarnwick
