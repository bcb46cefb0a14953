// A settings key read from a second place until it exists in the first: the
// user's own key is read and written; while it does not exist yet, the values
// are read from the older, shared key (so an existing installation keeps its
// settings), and the next save writes them to the user's key.
#pragma once

#include <memory>

#include "core/registry_store.h"

namespace vistrel {

class FallbackStore final : public RegistryStore {
  public:
    FallbackStore(std::unique_ptr<RegistryStore> primary, std::unique_ptr<RegistryStore> older)
        : primary_(std::move(primary)), older_(std::move(older)) {}

    bool OpenKey(bool canCreate) override {
        open_ = primary_.get();
        if (open_->OpenKey(canCreate)) return true;
        open_ = canCreate ? nullptr : older_.get();  // never written to
        if (open_ && open_->OpenKey(false)) return true;
        open_ = nullptr;
        return false;
    }
    std::string ReadString(const std::string& name) override { return open_->ReadString(name); }
    void WriteString(const std::string& name, const std::string& value) override {
        open_->WriteString(name, value);
    }
    void CloseKey() override {
        RegistryStore* closing = open_;
        open_ = nullptr;
        if (closing) closing->CloseKey();
    }

  private:
    std::unique_ptr<RegistryStore> primary_;
    std::unique_ptr<RegistryStore> older_;
    RegistryStore* open_ = nullptr;
};

}  // namespace vistrel
