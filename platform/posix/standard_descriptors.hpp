// The standard descriptors 0, 1 and 2 as the program found them.
#pragma once

namespace pelm::platform {

// A standard descriptor that the caller closed (pelm >&-) is free, and the
// next file opened (an input file, the settings file) would take its place:
// the results and messages would land in it, or it would be read as the
// entries. The first call takes each closed one among 0, 1 and 2 with
// /dev/null; every call returns whether descriptor 1 was closed when the
// first call ran, so that output to it fails from the first write. A closed
// input reads as /dev/null: at its end at once.
//
//   pelm <&-  ->  claimStandardDescriptors() == false, fd 0 reads /dev/null
//   pelm >&-  ->  claimStandardDescriptors() == true,  fd 1 is /dev/null
bool claimStandardDescriptors();

}  // namespace pelm::platform
