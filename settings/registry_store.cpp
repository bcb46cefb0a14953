#include "settings/registry_store.h"

#include <QVariant>

namespace vistrel {

bool RegistryStore::Open(Access access) {
    settings_ = std::make_unique<QSettings>(key_, QSettings::NativeFormat);
    const bool exists = !settings_->childKeys().isEmpty();
    const bool ok = settings_->status() == QSettings::NoError &&
                    (access == Access::Write ? settings_->isWritable() : exists);
    if (!ok) settings_.reset();
    firstWritten_.clear();
    return ok;
}

std::string RegistryStore::Read(const std::string& name) {
    const QVariant value = settings_->value(QString::fromStdString(name));
    if (!value.isValid()) return {};
    if (value.typeId() != QMetaType::QString)
        throw StoreError("Invalid data type for '" + name + "'");
    const QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));  // a string ends at its first NUL
    return (nul < 0 ? text : text.left(nul)).toStdString();
}

void RegistryStore::Write(const std::string& name, const std::string& value) {
    if (firstWritten_.empty()) firstWritten_ = name;
    settings_->setValue(QString::fromStdString(name), QString::fromStdString(value));
}

void RegistryStore::Close() {
    if (!settings_) return;
    settings_->sync();
    const bool failed = settings_->status() != QSettings::NoError;
    settings_.reset();
    if (failed && !firstWritten_.empty()) {
        ReportNotSaved(key_.toStdString(), "the registry refused the values");
        throw StoreError("Failed to set data for '" + firstWritten_ + "'");
    }
}

}  // namespace vistrel
