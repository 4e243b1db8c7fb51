// The modeled machine's disks, SCSI ports and legacy port driver.
#pragma once

namespace standin {

struct StorageModel {};

}  // namespace standin
