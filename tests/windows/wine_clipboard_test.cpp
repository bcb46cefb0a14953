// tavorix.exe under wine while another program holds the clipboard open
// (clipboard_holder.exe: OpenClipboard without CloseClipboard): a copy says
// "Cannot open clipboard." in a box titled "Vistrel", the clipboard keeps what
// it held, and the program goes on.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/support/wait.h"
#include "tests/windows/windows_probe.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

using testing::NeverCame;
using testing::WaitFor;

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WineClipboard : public WineProgramTest {
  protected:
    void TearDown() override {
        holder_.reset();
        std::filesystem::remove(said_);
        WineProgramTest::TearDown();
    }
    // Starts the holder and waits until it holds the clipboard.
    void HoldTheClipboard() {
        std::filesystem::remove(said_);  // an earlier holder's word is not this one's
        holder_ =
            std::make_unique<Program>(kWineLoader, Prefix().Environment(), said_.string(),
                                      std::vector<std::string>{ProbePath("clipboard_holder")});
        ASSERT_TRUE(WaitFor([&] { return FileText(said_).find("held") != std::string::npos; }))
            << NeverCame("the holder holding the clipboard");
    }
    // A window titled "Vistrel" that is not the program's own: the error box.
    XWindow AwaitBox() {
        XWindow box = 0;
        WaitFor([&] {
            for (XWindow w : x_->FindWindows("Vistrel"))
                if (w != window_) box = w;
            return box != 0;
        });
        return box;
    }

    std::filesystem::path said_ = std::filesystem::temp_directory_path() /
                                  ("vistrel-holder-" + std::to_string(getpid()) + ".txt");
    std::unique_ptr<Program> holder_;
};

TEST_F(WineClipboard, ACopyWhileTheClipboardIsHeldIsReportedAndChangesNothing) {
    for (const char* letter : {"c", "u"}) {
        SCOPED_TRACE(std::string("Ctrl+") + letter);
        ASSERT_TRUE(StartPlaced({}, 700, 560)) << "the program's window did not appear";
        ClearClipboard();
        HoldTheClipboard();
        Key(letter, {"Control_L"});
        const XWindow box = AwaitBox();
        ASSERT_NE(box, 0u) << NeverCame("an error box titled Vistrel");
        EXPECT_EQ(ClipboardOutput("UTF8_STRING"), "empty") << "the clipboard keeps its content";

        // Let go of the clipboard: the box's own Ctrl+C copies its text.
        holder_.reset();
        x_->Focus(box);
        x_->PressKey("c", {"Control_L"});
        EXPECT_TRUE(WaitFor([&] {
            return ClipboardOutput("UTF8_STRING").find("Cannot open clipboard.") !=
                   std::string::npos;
        })) << NeverCame("the box's text \"Cannot open clipboard.\"");
        x_->PressKey("Return");
        EXPECT_TRUE(WaitFor([&] { return x_->FindWindows("Vistrel").size() == 1; }))
            << NeverCame("the box closed by Enter");

        // The program goes on: the next copy reaches the clipboard.
        std::string problem;
        EXPECT_GT(CopyByKey(letter, &problem).Width(), 0) << problem;
        End();
        Begin();
    }
}

}  // namespace
}  // namespace vistrel::e2e
