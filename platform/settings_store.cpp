// The settings key over QSettings: the registry on Windows, an INI file elsewhere.
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "core/registry_store.h"

namespace vistrel {
namespace {

class QtSettingsStore final : public RegistryStore {
  public:
    bool OpenKey(bool canCreate) override {
#ifdef Q_OS_WIN
        settings_ = std::make_unique<QSettings>(
            QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orbanite\\Tavorix"),
            QSettings::NativeFormat);
        const bool exists = !settings_->childKeys().isEmpty();
#else
        settings_ =
            std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                        QStringLiteral("Orbanite"), QStringLiteral("Tavorix"));
        const bool exists = QFileInfo::exists(settings_->fileName());
#endif
        const bool ok = settings_->status() == QSettings::NoError &&
                        (canCreate ? settings_->isWritable() : exists);
        if (!ok) settings_.reset();
        firstWritten_.clear();
        return ok;
    }

    std::string ReadString(const std::string& name) override {
        const QVariant value = settings_->value(QString::fromStdString(name));
        if (!value.isValid()) return {};
        if (value.typeId() != QMetaType::QString)
            throw StoreError("Invalid data type for '" + name + "'");
        const QString text = value.toString();
        return text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)))
            .toStdString();
    }

    void WriteString(const std::string& name, const std::string& value) override {
        if (firstWritten_.empty()) firstWritten_ = name;
        settings_->setValue(QString::fromStdString(name), QString::fromStdString(value));
    }

    void CloseKey() override {
        if (!settings_) return;
        settings_->sync();  // an atomic replace of the file: all or nothing
        const bool failed = settings_->status() != QSettings::NoError;
        settings_.reset();
        if (failed && !firstWritten_.empty())
            throw StoreError("Failed to set data for '" + firstWritten_ + "'");
    }

  private:
    std::unique_ptr<QSettings> settings_;
    std::string firstWritten_;
};

}  // namespace

std::unique_ptr<RegistryStore> CreateSettingsStore() {
    return std::make_unique<QtSettingsStore>();
}

}  // namespace vistrel
