// Results that cannot be written end the run. The first write of the
// results (standard output when it is not a console) that the platform
// refuses — a full disk, a pipe whose reader has gone, an output closed
// before the start — writes one line to standard error naming the cause and
// ends the process with kOutputFailureStatus; nothing is computed for a
// reader that is no longer there.
//   results on a full disk: "pelm: cannot write the results: No space left on device"
#pragma once

namespace pelm::console {

constexpr int kOutputFailureStatus = 1;
// The status of a run whose redirected input ended in a failed read.
constexpr int kInputFailureStatus = 1;

// Reports the platform's last error as the cause, once, and ends the
// process. Where ExitProcess returns (the model console in tests), later
// calls do nothing, so later writes are dropped without a second line.
void endOnOutputFailure();
// True once output has failed.
bool outputFailed();
// The end of the run: pushes out the buffered results. Returns 0 when all of
// them reached their destination, else reports as endOnOutputFailure does and
// returns kOutputFailureStatus (the process has ended by then, except on the
// model console). When they did but the input ended in a failed read, one
// line names the cause and it returns kInputFailureStatus:
//   "pelm: cannot read the entries: Input/output error"
int finishOutput();
void resetOutputFailure();  // tests: back to process start

}  // namespace pelm::console
