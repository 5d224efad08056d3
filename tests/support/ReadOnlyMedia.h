#pragma once
// Read-only media for a test: a small disk (SmallDisk) of 8 MiB on a folder,
// which the test fills and then makes read-only.
#include "SmallDisk.h"

namespace testsupport {

class ReadOnlyMedia : public SmallDisk {
public:
    // Mounts an empty, still writable file system on `folder`, made when missing.
    explicit ReadOnlyMedia(const QString& folder) : SmallDisk(folder, qint64(8) << 20) {}
};

} // namespace testsupport
