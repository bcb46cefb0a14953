#include "settings/registry_store.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <vector>

namespace vistrel {
namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string utf8(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr,
                        nullptr);
    return utf8;
}

HKEY RootKey(RegistryStore::Root root) {
    return root == RegistryStore::Root::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

std::string RegistryStore::Where() const {
    return (root_ == Root::CurrentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") +
           Narrow(path_);
}

bool RegistryStore::Open(Access access) {
    Close();
    HKEY key = nullptr;
    if (access == Access::Read) {
        // Reading needs no right to change the key: an older installation's key
        // under HKEY_LOCAL_MACHINE is read by a user without administrator rights.
        if (RegOpenKeyExW(RootKey(root_), path_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        // A key without values holds no settings: as good as none.
        DWORD values = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            values == 0) {
            RegCloseKey(key);
            return false;
        }
    } else {
        const LSTATUS status =
            RegCreateKeyExW(RootKey(root_), path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS) {
            ReportNotSaved(Where(), "the key cannot be made or opened for writing");
            return false;
        }
    }
    key_ = key;
    return true;
}

std::string RegistryStore::Read(const std::string& name) {
    if (!key_) return {};
    const std::wstring wideName = Wide(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Asked again while the value grows under us (another program writing it).
    std::vector<BYTE> data;
    for (;;) {
        const LSTATUS status = RegQueryValueExW(key_, wideName.c_str(), nullptr, &type,
                                                data.empty() ? nullptr : data.data(), &size);
        if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && data.empty() && size > 0)) {
            data.resize(size);
            continue;
        }
        if (status != ERROR_SUCCESS) return {};  // missing, or not readable: nothing there
        break;
    }
    if (size == 0) return {};  // no bytes, of whatever type
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw StoreError("Invalid data type for '" + name + "'");
    // UTF-16 units up to the first NUL or the end of the data (which need not
    // hold a NUL, nor an even number of bytes); an expandable string as it
    // stands.
    std::wstring text;
    for (DWORD i = 0; i + 1 < size; i += 2) {
        const wchar_t unit = wchar_t(data[i] | data[i + 1] << 8);
        if (unit == L'\0') break;
        text += unit;
    }
    return Narrow(text);
}

void RegistryStore::Write(const std::string& name, const std::string& value) {
    const std::wstring text = Wide(value);
    const LSTATUS status = key_ ? RegSetValueExW(key_, Wide(name).c_str(), 0, REG_SZ,
                                                 reinterpret_cast<const BYTE*>(text.c_str()),
                                                 DWORD((text.size() + 1) * sizeof(wchar_t)))
                                : ERROR_INVALID_HANDLE;
    if (status != ERROR_SUCCESS) {
        ReportNotSaved(Where(), "the registry refused the value " + name);
        throw StoreError("Failed to set data for '" + name + "'");
    }
}

void RegistryStore::Close() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
}

}  // namespace vistrel
