/*
 * Checks how fail builds a failure from a code and free text. The text is trimmed, no-break space
 * included, and then cut to its last 400 characters, counted as characters rather than bytes.
 * to_wire joins code and detail with a bar, or gives the bare code when the detail is empty. It
 * also pins the exact names of codes and stages and the JSON field order of InstallOutcome.
 */
#include "domain/failure.hpp"

#include <gtest/gtest.h>

#include "domain/install_outcome.hpp"
#include "domain/install_stage.hpp"

namespace zelq {
namespace {

// Builds n copies of unit; with the two-byte letter é, the result has twice as many bytes as
// characters.
std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(Fail, WhiteSpaceOnlyDetailGivesTheBareCode) {
  EXPECT_EQ(to_wire(fail(FailureCode::E_BAD_IP, "")), "E_BAD_IP");
  EXPECT_EQ(to_wire(fail(FailureCode::E_CONNECT, " \n\t\u00A0")), "E_CONNECT");
}

TEST(Fail, TrimsBeforeCutting) {
  const std::string text = "  \n" + repeat("x", 400) + "\n  ";
  EXPECT_EQ(fail(FailureCode::E_RUNTIME, text).detail, repeat("x", 400));
}

TEST(Fail, KeepsTheLast400Characters) {
  // Cutting a 401-character text drops its first character, so the tail survives, not the head.
  const std::string text = std::string("A") + repeat("b", 400);  // 401 characters
  EXPECT_EQ(fail(FailureCode::E_INSTALL, text).detail, repeat("b", 400));
  EXPECT_EQ(fail(FailureCode::E_INSTALL, repeat("c", 400)).detail, repeat("c", 400));
}

TEST(Fail, CountsAccentedLettersAsOneCharacterEach) {
  const std::string accented = repeat("é", 400);  // 800 bytes
  EXPECT_EQ(fail(FailureCode::E_LAUNCH, accented).detail, accented);
  // One ASCII letter plus 400 two-byte letters: counting characters drops just the x, where
  // counting bytes would cut through a letter.
  EXPECT_EQ(fail(FailureCode::E_LAUNCH, "x" + accented).detail, accented);
}

TEST(Fail, PassesABarInsideTheDetailOnUnchanged) {
  EXPECT_EQ(to_wire(fail(FailureCode::E_PASSPHRASE, "error | bad key")),
            "E_PASSPHRASE|error | bad key");
}

TEST(WireForms, AnUncodedFailureIsItsTextAlone) {
  // An uncoded failure keeps its text exactly, outer spaces included, unlike fail's detail, which
  // is trimmed.
  EXPECT_EQ(to_wire(uncoded(" no se encontró la carpeta de recursos: /x ")),
            " no se encontró la carpeta de recursos: /x ");
  EXPECT_EQ(to_wire(fail(FailureCode::E_FEED)), "E_FEED");
  EXPECT_EQ(to_wire(fail(FailureCode::E_S_NOTV, "la TV no responde")),
            "E_S_NOTV|la TV no responde");
}

TEST(WireForms, CodesAndStagesHaveTheirExactNames) {
  EXPECT_EQ(to_string(FailureCode::E_BAD_PASSPHRASE), "E_BAD_PASSPHRASE");
  EXPECT_EQ(to_string(FailureCode::E_WORKSPACE), "E_WORKSPACE");
  EXPECT_EQ(to_string(InstallStage::Authorizing), "Authorizing");
  EXPECT_EQ(to_string(InstallStage::Completed), "Completed");
}

TEST(WireForms, InstallOutcomeIsVersionThenSource) {
  EXPECT_EQ(nlohmann::ordered_json(InstallOutcome{"incluida", "bundled"}).dump(),
            R"({"version":"incluida","source":"bundled"})");
}

}  // namespace
}  // namespace zelq
