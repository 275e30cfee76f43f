#pragma once
// Writes trace records as JSON Lines to a file or to standard output.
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
  void Flush() {
    if (out_) out_->flush();
  }
  void Close();

 private:
  std::ofstream file_;
  std::ostream* out_ = nullptr;
  bool toStdout_ = false;
};

}  // namespace app
