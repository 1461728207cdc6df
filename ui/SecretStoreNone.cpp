#include "ui/SecretStore.h"

namespace rotaplan::ui {

namespace {

// This build reaches no store: nothing is ever remembered.
class NoStore : public SecretStore {
public:
    bool available() override { return false; }
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    void write(const std::string&, const std::string&) override {}
    void forget(const std::string&) override {}
};

} // namespace

std::unique_ptr<SecretStore> desktopSecretStore() { return std::make_unique<NoStore>(); }

} // namespace rotaplan::ui
