/*
 * Writes each record as one line to the stream chosen by Open() and keeps the first failure, after
 * which records are dropped until the next Open().
 */
#include "app/TraceWriter.h"

#include <iostream>

namespace app {

bool TraceWriter::Open(const std::string& target, std::string& error) {
  Close();
  failed_ = false;
  error_.clear();
  target_ = target;
  if (target == "-") {
    out_ = &std::cout;
    toStdout_ = true;
    return true;
  }
  file_.clear();
  file_.open(target, std::ios::binary | std::ios::trunc);
  // out_ is still null here, so later writes do nothing.
  if (!file_) {
    error = target + ": cannot create the trace file";
    return false;
  }
  out_ = &file_;
  return true;
}

void TraceWriter::Check() {
  if (failed_ || !out_ || *out_) return;
  failed_ = true;
  error_ = (toStdout_ ? std::string("standard output") : target_) + ": cannot write the trace";
}

void TraceWriter::Write(const engine::OrderedJson& record) {
  if (!out_ || failed_) return;
  // Log messages may carry bytes that are not UTF-8; replace them rather than lose the line.
  *out_ << record.dump(-1, ' ', false, engine::OrderedJson::error_handler_t::replace) << '\n';
  Check();
}

void TraceWriter::Flush() {
  if (!out_ || failed_) return;
  out_->flush();
  Check();
}

bool TraceWriter::Close() {
  if (out_) Flush();
  if (file_.is_open()) {
    file_.close();
    // Closing can fail even after a good flush, so it is checked separately. Standard output is
    // flushed and let go, not closed.
    if (!file_ && !failed_) {
      failed_ = true;
      error_ = target_ + ": cannot write the trace";
    }
  }
  out_ = nullptr;
  toStdout_ = false;
  return !failed_;
}

}  // namespace app
