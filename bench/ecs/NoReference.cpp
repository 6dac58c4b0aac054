// bench_ecs built without the reference framework: only this framework's figures are reported.

#include "EcsBenchRecords.h"

namespace ecsbench {

std::unique_ptr<Case> MakeReferenceCase(std::string_view) { return nullptr; }
const char* ReferenceVersion() { return nullptr; }

}  // namespace ecsbench
