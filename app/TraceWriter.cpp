#include "app/TraceWriter.h"

#include <iostream>

namespace app {

bool TraceWriter::Open(const std::string& target, std::string& error) {
  Close();
  if (target == "-") {
    out_ = &std::cout;
    toStdout_ = true;
    return true;
  }
  file_.open(target, std::ios::binary | std::ios::trunc);
  if (!file_) {
    error = target + ": cannot create the trace file";
    return false;
  }
  out_ = &file_;
  return true;
}

void TraceWriter::Write(const engine::OrderedJson& record) {
  if (!out_) return;
  // Log messages may carry bytes that are not UTF-8; replace them rather than lose the line.
  *out_ << record.dump(-1, ' ', false, engine::OrderedJson::error_handler_t::replace) << '\n';
}

void TraceWriter::Close() {
  if (out_) out_->flush();
  if (file_.is_open()) file_.close();
  out_ = nullptr;
  toStdout_ = false;
}

}  // namespace app
