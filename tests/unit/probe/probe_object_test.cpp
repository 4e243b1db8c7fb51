/*
 * Pins the memory layout of the probe object and the zeroed state its constructor leaves, so that
 * a reordered, resized or added member shows up here.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "probe/velquor_probe.h"

TEST(ProbeObject, FourFieldsOf64BytesInOrderBehindTheVirtualTableReference) {
  static_assert(std::has_virtual_destructor<CVelquor>::value, "the destructor is virtual");
  // With 8-byte pointers this is 8 + 256 = 264 bytes, which leaves no room for padding or another
  // member.
  EXPECT_EQ(sizeof(CVelquor), sizeof(void*) + 4 * 64);
  CVelquor probe;
  const auto* base = reinterpret_cast<const char*>(&probe);
  EXPECT_EQ(probe.DiskSerial - base, static_cast<std::ptrdiff_t>(sizeof(void*)));
  EXPECT_EQ(probe.DiskModel - probe.DiskSerial, 64);
  EXPECT_EQ(probe.MacAddress - probe.DiskModel, 64);
  EXPECT_EQ(probe.ComputerName - probe.MacAddress, 64);
}

TEST(ProbeObject, ConstructionZeroesAll256FieldBytes) {
  alignas(CVelquor) unsigned char storage[sizeof(CVelquor)];
  // Filled with a nonzero byte so that a field byte the constructor missed would show.
  std::memset(storage, 0xAB, sizeof storage);
  auto* probe = new (storage) CVelquor();
  const unsigned char* fields = reinterpret_cast<const unsigned char*>(probe->DiskSerial);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(fields[i], 0) << "byte " << i;
  probe->~CVelquor();
}
