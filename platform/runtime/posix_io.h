#pragma once
// Internal to the runtime: POSIX helpers and the stream constructors that the
// file references use.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/runtime/files.h"

namespace fw::detail {

// Opens path with O_CLOEXEC added; refuses folders. -1 on failure.
int OpenFile(const char* path, int flags, unsigned mode = 0666);
// Writes all n bytes (retrying short writes and EINTR); false on failure.
bool WriteAll(int fd, const void* data, size_t n);
bool PWriteAll(int fd, const void* data, size_t n, int64_t offset);
// Reads up to n bytes at offset (retrying EINTR and short reads); bytes read.
size_t PReadSome(int fd, void* data, size_t n, int64_t offset);
// Size of the open file, 0 when it cannot be known (devices, errors).
int64_t FileSize(int fd);
// After a write that failed: cuts a plain file back to the size it had
// before, so no part of the write stays at its end.
void TakeBackGrowth(int fd, int64_t sizeBefore);

// The streams take ownership of fd.
std::unique_ptr<BinaryStream> MakeBinaryStream(int fd, bool writable);
std::unique_ptr<TextInputStream> MakeTextInputStream(int fd);
std::unique_ptr<TextOutputStream> MakeTextOutputStream(int fd);

}  // namespace fw::detail
