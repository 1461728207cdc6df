#pragma once

#include "core/folders/FileRanges.h"
#include "core/folders/GameFolder.h"
#include "remote/common/RemoteBounds.h"
#include "remote/common/RemoteFolderPaths.h"
#include "remote/sftp/SshConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace rotaplan::sftp {

// The files beside a remote game folder, by paths relative to the folder that holds it, as the
// map-file check asks for them: found with their letter case, and read a range at a time,
// never whole.
std::vector<FoundFile> findRemoteFiles(SshConnection& connection,
                                       const remote::RemoteFolderPaths& folder,
                                       const std::vector<std::string>& paths,
                                       const remote::ListingLimits& limits);
std::unique_ptr<FileRanges> openRemoteFile(SshConnection& connection, const std::string& path,
                                           const std::string& shownName);

} // namespace rotaplan::sftp
