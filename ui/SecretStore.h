#pragma once

#include <memory>
#include <optional>
#include <string>

namespace rotaplan::ui {

// The desktop's store for passwords, where the user may have one remembered.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Whether the desktop runs such a store; where none does, remembering is not offered.
    virtual bool available() = 0;
    virtual std::optional<std::string> read(const std::string& account) = 0;
    virtual void write(const std::string& account, const std::string& secret) = 0;
    virtual void forget(const std::string& account) = 0;
};

// The desktop's store as this build reaches it.
std::unique_ptr<SecretStore> desktopSecretStore();

} // namespace rotaplan::ui
