#include <cstring>
#include <string>

#include "sign/md5.h"
#include "sign/signature_input.h"
#include "standin_fixture.h"
#include "velquor.h"

namespace {

struct InputCase {
  std::string serial;
  std::string mac;
  std::string input;
};

std::string Compose(const std::string& serial, const std::string& mac) {
  char input[kSignatureInputSize];
  std::memset(input, 'x', sizeof input);
  ComposeSignatureInput(serial.c_str(), mac.c_str(), input);
  EXPECT_EQ(input[kSignatureInputSize - 1], '\0');
  return input;
}

}  // namespace

TEST(SignatureInput, JoinsSerialAndMacWithABar) {
  const InputCase cases[] = {
      {"Z1X2C3V4", "00-1A-2B-3C-4D-5E", "Z1X2C3V4|00-1A-2B-3C-4D-5E"},
      {"", "00-1A-2B-3C-4D-5E", "|00-1A-2B-3C-4D-5E"},
      {"", "", "|"},
      {"WD-WCAV12345678", "", "WD-WCAV12345678|"},
      {std::string(63, 'S'), std::string(63, 'M'), std::string(63, 'S') + "|" + std::string(63, 'M')},
  };
  for (const InputCase& c : cases) EXPECT_EQ(Compose(c.serial, c.mac), c.input) << c.serial << "|" << c.mac;
  EXPECT_EQ(Compose("Z1X2C3V4", "00-1A-2B-3C-4D-5E").size(), 26u);
  EXPECT_EQ(Compose("", "00-1A-2B-3C-4D-5E").size(), 18u);
}

TEST(SignatureInput, TheWorkedExampleDigests) {
  EXPECT_EQ(Md5HexOfText("|"), "b99834bc19bbad24580b3adfa04fb947");
  EXPECT_EQ(Md5HexOfText("Z1X2C3V4|00-1A-2B-3C-4D-5E"), "af7649ea4148d7960bd4baee1f01de7a");
}

class SignatureTest : public StandinTest {};

TEST_F(SignatureTest, AMachineWithNeitherSerialNorAdapterSignsTheBarAlone) {
  char signature[33];
  std::memset(signature, 'x', sizeof signature);
  ASSERT_EQ(HD_Velquor(signature), 0);
  EXPECT_EQ(std::string(signature, 33), std::string("b99834bc19bbad24580b3adfa04fb947") + '\0');
}
