#pragma once

#include "core/folders/Prompter.h"

namespace rotaplan::ui {

// Shows who a server says it is, so the user can compare it with what its administrator gave,
// and asks whether to trust it from now on. Cancel is the default. True when the user trusts it.
bool askToTrustHostKey(const HostKeyFacts& facts);
bool askToTrustCertificate(const CertificateFacts& facts);

} // namespace rotaplan::ui
