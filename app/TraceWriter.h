#pragma once
// Writes trace records as JSON Lines to a file or to standard output. A write, flush or close
// that fails (a full disk, a reader that went away) is remembered: the runner ends the run and
// exits with an error rather than leave a trace that silently stops.
#include <fstream>
#include <ostream>
#include <string>

#include "engine/core/Trace.h"

namespace app {

class TraceWriter {
 public:
  // "-" is standard output. False with an error when the file cannot be created.
  bool Open(const std::string& target, std::string& error);
  bool isOpen() const { return out_ != nullptr; }
  bool toStdout() const { return toStdout_; }
  void Write(const engine::OrderedJson& record);
  void Flush();
  // Flushes and closes; false when anything written since Open() was lost.
  bool Close();
  // True after a failed write, flush or close; error() says which file.
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  void Check();

  std::ofstream file_;
  std::ostream* out_ = nullptr;
  std::string target_;
  bool toStdout_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace app
