/*
 * Collects small writes in a buffer whose first byte belongs at `bufferStart_` in the stream. Seek
 * flushes before it moves, so Patch can go back and return without losing pending bytes.
 */
#include "fileio/byte_writer.h"

namespace mivo {

void ByteWriter::Seek(int64_t position) {
    Flush();
    bufferStart_ = position;
}

void ByteWriter::Repeat(uint8_t value, int64_t count) {
    for (; count > 0; --count) U8(value);
}

void ByteWriter::Patch(int64_t position, FunctionRef<void()> write) {
    const int64_t resume = Position();
    Seek(position);
    write();
    Seek(resume);
}

void ByteWriter::Flush() {
    // The count is cleared before the write, so bytes whose write throws are not tried again.
    const ByteView pending = ByteView(buffer_).first(std::exchange(used_, 0));
    if (!pending.empty()) stream_.WriteAt(bufferStart_, pending);
    bufferStart_ += std::ssize(pending);
}

void ByteWriter::Number(uint32_t value, int size) {
    for (int i = 0; i < size; ++i) U8(value >> 8 * (order_ == std::endian::big ? size - 1 - i : i));
}

void ByteWriter::WriteLong(ByteView bytes) {
    Flush();
    // The buffer is now empty, so Write has room and does not come back here.
    if (bytes.size() < unbuffered_) return Write(bytes);
    stream_.WriteAt(bufferStart_, bytes);
    bufferStart_ += std::ssize(bytes);
}

}  // namespace mivo
