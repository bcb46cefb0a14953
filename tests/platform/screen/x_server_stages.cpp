// The X11 backend's stage and the Qt backend's, both on an X server (Xvfb):
// the pattern as the root window's background, the pointer moved through
// XTest, a drawing as a window of our own over the area.
#include <QGuiApplication>

#include <memory>

#include "platform/screen/qt/qt_screen.h"
#include "platform/screen/x11/x11_screen.h"
#include "tests/platform/screen/screen_stage.h"
#include "tests/support/x_session.h"

namespace vistrel::testing {
namespace {

class XServerStage : public ScreenStage {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "screen_contract_tests";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);  // on the xcb platform: ctest says so
        static const bool painted = [] {
            e2e::XSession().PaintPattern();  // kept after its connection closes
            return true;
        }();
        (void)painted;
        // A connection of the test's own: its windows go with it.
        session_ = std::make_unique<e2e::XSession>();
    }
    std::vector<Rect> Displays() override {
        return {{0, 0, session_->ScreenWidth(), session_->ScreenHeight()}};
    }
    void MovePointer(Point to) override { session_->MovePointer(to.x, to.y); }
    void DrawOver(const Rect& area) override { session_->CreateWindow("drawing", area); }
    void RunEvents() override { QCoreApplication::processEvents(); }

  private:
    std::unique_ptr<e2e::XSession> session_;
};

class X11Stage : public XServerStage {
  public:
    const char* Name() const override { return "x11"; }
    std::unique_ptr<ScreenServices> Make() override {
        std::string whyNot;
        return CreateX11ScreenServices(&whyNot);
    }
    bool ReportsChanges() const override { return true; }
};

class QtStage : public XServerStage {
  public:
    const char* Name() const override { return "qt"; }
    std::unique_ptr<ScreenServices> Make() override { return CreateQtScreenServices(); }
    bool ReportsChanges() const override { return false; }
};

X11Stage x11Stage;
QtStage qtStage;
const RegisterScreenStage registerX11{&x11Stage};
const RegisterScreenStage registerQt{&qtStage};

}  // namespace
}  // namespace vistrel::testing
