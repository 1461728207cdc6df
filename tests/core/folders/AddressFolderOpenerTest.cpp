/*
 * Tests that AddressFolderOpener hands an address whose scheme was registered to that scheme's
 * opener, matching the scheme in any letter case. Plain paths open as LocalGameFolder. An
 * unregistered scheme, or an address with no folder after the host, throws. RecordingOpener logs
 * every address it receives, so the test can see which calls reached it.
 */
#include "core/folders/AddressFolderOpener.h"
#include "core/folders/LocalGameFolder.h"
#include "tests/support/CoreTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rotaplan {
namespace {

using testing::thrownMessage;

// Records the addresses it is asked to open and opens them as local folders.
class RecordingOpener : public GameFolderOpener {
public:
    explicit RecordingOpener(std::vector<std::string>& opened) : opened_(opened) {}
    std::unique_ptr<GameFolder> open(const std::string& address) const override {
        opened_.push_back(address);
        return std::make_unique<LocalGameFolder>(address);
    }

private:
    // This is a reference, so the vector must outlive the opener; in the test it is declared
    // first.
    std::vector<std::string>& opened_;
};

TEST(AddressFolderOpenerTest, UrlsGoToTheirSchemeAndPathsStayLocal) {
    std::vector<std::string> opened;
    AddressFolderOpener opener;
    opener.add("sftp", std::make_unique<RecordingOpener>(opened));

    EXPECT_EQ(opener.open("SFTP://host/cstrike")->address(), "SFTP://host/cstrike");
    const std::unique_ptr<GameFolder> local = opener.open("/srv/cstrike");
    EXPECT_NE(dynamic_cast<LocalGameFolder*>(local.get()), nullptr);
    EXPECT_EQ(opened, std::vector<std::string>{"SFTP://host/cstrike"});

    EXPECT_EQ(thrownMessage([&] { opener.open("ftp://host/cstrike"); }),
              "\"ftp://host/cstrike\": ftp:// addresses can't be opened by this program");
    EXPECT_EQ(thrownMessage([&] { opener.open("sftp://host"); }),
              "\"sftp://host\" is not a valid address: it names no folder after the host");
    // Neither failing address reached the registered opener, so only the first call is logged.
    EXPECT_TRUE(opened.size() == 1);
}

} // namespace
} // namespace rotaplan
