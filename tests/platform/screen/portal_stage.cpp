// The screen-cast portal backend's stage, in the Wayland test stack with the
// tests' portal and one PipeWire source of the tests' own (1280 x 1024 at the
// origin, showing the pattern): the pointer moved through the portal, and a
// drawing as the source's next picture (it sends one when its format changes).
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

#include "platform/screen/portal/portal_screen.h"
#include "tests/platform/screen/screen_stage.h"
#include "tests/wayland/portal_control.h"

namespace vistrel::testing {
namespace {

class PortalStage : public ScreenStage {
  public:
    const char* Name() const override { return "portal"; }
    void SetUp() override {
        static int argc = 1;
        static char name[] = "screen_contract_portal_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");  // the window system is not what is read
        static QGuiApplication app(argc, argv);
        portal_ = std::make_unique<wayland::PortalControl>(
            [](const std::string& m) { ADD_FAILURE() << m; });
    }
    std::unique_ptr<ScreenServices> Make() override {
        PortalOptions options;
        options.followActivation = false;
        return CreatePortalScreenServices(std::move(options));
    }
    std::vector<Rect> Displays() override { return {{0, 0, 1280, 1024}}; }
    void MovePointer(Point to) override { portal_->MovePointer(to.x, to.y); }
    // A new picture from the source, as a compositor sends one when something was
    // drawn. (A change of format would do too, but its renegotiation has been
    // seen to stall the test's PipeWire source on a loaded machine.)
    void DrawOver(const Rect&) override { portal_->TellSources(QStringLiteral("show")); }
    bool ReportsChanges() const override { return true; }
    void RunEvents() override { QCoreApplication::processEvents(); }

  private:
    std::unique_ptr<wayland::PortalControl> portal_;
};

PortalStage portalStage;
const RegisterScreenStage registerPortal{&portalStage};

}  // namespace
}  // namespace vistrel::testing
