// A store read from a second place until it exists in the first: the user's own
// store is read and written; while it does not exist yet, the values are read
// from the older, shared one (so an existing installation keeps its settings),
// and the next save writes them to the user's store.
#pragma once

#include <memory>

#include "settings/settings_store.h"

namespace vistrel {

class FallbackStore final : public SettingsStore {
  public:
    FallbackStore(std::unique_ptr<SettingsStore> primary, std::unique_ptr<SettingsStore> older)
        : primary_(std::move(primary)), older_(std::move(older)) {}

    bool Open(Access access) override {
        open_ = primary_.get();
        if (open_->Open(access)) return true;
        open_ = access == Access::Write ? nullptr : older_.get();  // never written to
        if (open_ && open_->Open(Access::Read)) return true;
        open_ = nullptr;
        return false;
    }
    std::string Read(const std::string& name) override { return open_->Read(name); }
    void Write(const std::string& name, const std::string& value) override {
        open_->Write(name, value);
    }
    void Close() override {
        SettingsStore* closing = open_;
        open_ = nullptr;
        if (closing) closing->Close();
    }

  private:
    std::unique_ptr<SettingsStore> primary_;
    std::unique_ptr<SettingsStore> older_;
    SettingsStore* open_ = nullptr;
};

}  // namespace vistrel
