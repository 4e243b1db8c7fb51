// The operating-system section over the stand-in's WMI: its text, the
// connection it makes, what it releases and in which order, and what every
// failing platform call leaves behind.
#include <string>
#include <thread>
#include <vector>

#include "pcinfo/wmi_queries.h"
#include "platform_fixture.h"
#include "wmi_test_support.h"

using namespace wmi_test;

namespace {

// Checks the operating-system query by giving it a modeled machine and comparing the text it
// writes, the calls it logs and the resources it still holds. A test builds the machine with Os,
// installs it with Use, adds a fault if it needs one, and then starts the query with Run. Use has
// to come first in each round, because call numbers and faults are counted from a fresh start
// there. What a run did is read afterwards from its Outcome and from the call log, where ArgsOf
// looks up the arguments of one call.
class OsCaptionTest : public PlatformTest {
 protected:
  static linux_platform::Machine Os(std::vector<linux_platform::WmiObject> objects) {
    return WithClass("Win32_OperatingSystem", std::move(objects));
  }
  static Outcome Run() { return RunQuery(QueryOsCaption, kOsSectionSize); }

  // Finds the arguments of the n-th call of that name, counting from 1. The name is compared
  // first, so calls of other names don't use up the count: with occurrence 2 the first match
  // lowers it to 1 and the second to 0, which is the one returned.
  static std::vector<std::string> ArgsOf(const std::string& name, size_t occurrence = 1) {
    for (const test_harness::Call& call : test_harness::Calls()) {
      if (call.name == name && --occurrence == 0) return call.args;
    }
    // A call that never came gives this marker, so the comparison fails with a readable message
    // instead of reading past the log.
    return {"(not called)"};
  }
};

}  // namespace

// The two properties are joined with nothing between them, so a blank appears only if the caption
// ends with one. A property that is null, missing or not a string adds nothing, but its object
// still gets the line feed.
TEST_F(OsCaptionTest, EachObjectGivesItsCaptionAndServicePackAndALineFeed) {
  struct Case {
    const char* name;
    std::vector<linux_platform::WmiObject> objects;
    std::string text;
  };
  // Longer than the line can hold. The expected 126 letters and the line feed make 127 characters,
  // or 128 with the closing NUL: the caption is cut, not the line feed.
  const std::string long_caption(200, 'W');
  // The length 34 in the NUL row is 24 characters, the NUL and 9 more; without it the string would
  // end at the NUL. The code page row turns the three UTF-8 bytes of a dash into the single byte
  // 0x97. Its literals are split before "dition" because d is a hex digit and would be read as
  // part of the escape. In the row after it each character that can't be converted gives one
  // question mark, not one per UTF-8 byte.
  const Case cases[] = {
      {"caption and service pack",
       {Object({{"Caption", Str("Microsoft Windows 7 Professional")}, {"CSDVersion", Str("Service Pack 1")}})},
       "Microsoft Windows 7 ProfessionalService Pack 1\n"},
      {"caption ending with a blank",
       {Object({{"Caption", Str("Microsoft Windows 7 Professional ")}, {"CSDVersion", Str("Service Pack 1")}})},
       "Microsoft Windows 7 Professional Service Pack 1\n"},
      {"service pack null",
       {Object({{"Caption", Str("Microsoft Windows 10 Pro")}, {"CSDVersion", Null()}})},
       "Microsoft Windows 10 Pro\n"},
      {"service pack missing", {Object({{"Caption", Str("Microsoft Windows 10 Pro")}})}, "Microsoft Windows 10 Pro\n"},
      {"neither has a text", {Object({{"Caption", NullString()}, {"CSDVersion", Int(1)}})}, "\n"},
      {"neither is there", {Object({})}, "\n"},
      {"a NUL inside the caption",
       {Object({{"Caption", Str(std::string("Microsoft Windows 10 Pro\0 trailing", 34))}})},
       "Microsoft Windows 10 Pro\n"},
      {"characters of the code page",
       {Object({{"Caption", Str("Microsoft Windows 10 Professionnel \xE2\x80\x94 \xC3\x89" "dition")}})},
       "Microsoft Windows 10 Professionnel \x97 \xC9" "dition\n"},
      {"characters the code page lacks",
       {Object({{"Caption", Str("Microsoft Windows 10 \xCE\xA9 \xE4\xB8\x93\xE4\xB8\x9A\xE7\x89\x88")}})},
       "Microsoft Windows 10 ? ???\n"},
      {"two objects", {Object({{"Caption", Str("A")}}), Object({{"Caption", Str("B")}, {"CSDVersion", Str("2")}})},
       "A\nB2\n"},
      {"no object", {}, ""},
      {"a caption longer than 127 characters", {Object({{"Caption", Str(long_caption)}})},
       std::string(126, 'W') + "\n"},
  };
  for (const Case& c : cases) {
    Use(Os(c.objects));
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.text, c.text) << c.name;
    // Holds for the row without objects too: the result says that the query ran, not that it found
    // something.
    EXPECT_TRUE(outcome.result) << c.name;
    EXPECT_EQ(outcome.uninitialize, 1u) << c.name;
    EXPECT_EQ(outcome.outstanding, "") << c.name;
    EXPECT_TRUE(outcome.guard_intact) << c.name;
  }
}

TEST_F(OsCaptionTest, ConnectsQueriesAndReadsWithTheArgumentsOfTheWmiProcedure) {
  Use(Os({Object({{"Caption", Str("Microsoft Windows 10 Pro")}, {"CSDVersion", Null()}})}));
  // An assertion, since the arguments of a run that went wrong would only add misleading failures
  // below.
  ASSERT_EQ(Run().text, "Microsoft Windows 10 Pro\n");
  using Args = std::vector<std::string>;
  // The log writes a pointer as "null" or "ptr" and flags in hexadecimal. The 0 and 3 are the
  // default authentication level and the impersonate level.
  EXPECT_EQ(ArgsOf("CoInitializeSecurity"), (Args{"null", "-1", "null", "null", "0", "3", "null", "0x0", "null"}));
  EXPECT_EQ(ArgsOf("CoCreateInstance"), (Args{"{4590F811-1D3A-11D0-891F-00AA004B2E24}", "null", "0x1",
                                              "{DC12A687-737F-11CF-884D-00AA004B2E24}", "ptr"}));
  EXPECT_EQ(ArgsOf("IWbemLocator::ConnectServer"),
            (Args{"ROOT\\CIMV2", "null", "null", "null", "0x0", "null", "null", "ptr"}));
  // The blanket is set on the services proxy, before the query is sent through it: NT
  // authentication, no authorization service, call level, impersonate.
  EXPECT_EQ(ArgsOf("CoSetProxyBlanket"), (Args{"IWbemServices", "10", "0", "null", "3", "3", "null", "0x0"}));
  EXPECT_EQ(ArgsOf("MultiByteToWideChar", 1), (Args{"0", "0x0", "WQL", "-1", "ptr", "64"}));
  // The -1 makes the conversion run to the NUL and include it. The query text has 35 characters,
  // so 36 of the 64 places are used.
  EXPECT_EQ(ArgsOf("MultiByteToWideChar", 2),
            (Args{"0", "0x0", "SELECT * FROM Win32_OperatingSystem", "-1", "ptr", "64"}));
  // 0x30 joins forward-only (0x20) with return-immediately (0x10).
  EXPECT_EQ(ArgsOf("IWbemServices::ExecQuery"),
            (Args{"WQL", "SELECT * FROM Win32_OperatingSystem", "0x30", "null", "ptr"}));
  EXPECT_EQ(ArgsOf("IEnumWbemClassObject::Next", 1), (Args{"0xffffffff", "1", "ptr", "ptr"}));
  // One object needs two calls of Next: the second finds nothing and ends the walk.
  EXPECT_EQ(ArgsOf("IEnumWbemClassObject::Next", 2), (Args{"0xffffffff", "1", "ptr", "ptr"}));
  EXPECT_EQ(ArgsOf("IWbemClassObject::Get", 1), (Args{"Caption", "0x0", "ptr", "null", "null"}));
  EXPECT_EQ(ArgsOf("IWbemClassObject::Get", 2), (Args{"CSDVersion", "0x0", "ptr", "null", "null"}));
  // The size first, then the conversion into exactly that size.
  EXPECT_EQ(ArgsOf("WideCharToMultiByte", 1),
            (Args{"0", "0x0", "Microsoft Windows 10 Pro", "-1", "null", "0", "null", "null"}));
  // 25 is the 24 characters of the caption and the NUL, the size the first call answered.
  EXPECT_EQ(ArgsOf("WideCharToMultiByte", 2),
            (Args{"0", "0x0", "Microsoft Windows 10 Pro", "-1", "ptr", "25", "null", "null"}));
  EXPECT_EQ(test_harness::CountCalls("WideCharToMultiByte"), 2u);  // the null service pack needs none
  // Both values are cleared, the string (type 8) and the null (type 1), so clearing doesn't depend
  // on what Get delivered.
  EXPECT_EQ(ArgsOf("VariantClear", 1), (Args{"vt 8"}));
  EXPECT_EQ(ArgsOf("VariantClear", 2), (Args{"vt 1"}));
  EXPECT_EQ(test_harness::CountCalls("CoInitialize"), 1u);  // the report's own, none of the query's
}

TEST_F(OsCaptionTest, EachStringIsFreedRightAfterTheCallThatUsesIt) {
  // Without objects no property values are read, so the string calls in the log are those of the
  // connection and the query alone.
  Use(Os({}));
  ASSERT_TRUE(Run().result);
  const std::vector<std::string> names = test_harness::CallNames();
  // Gives the `count` names that follow the first call of `name`, or an empty list if it wasn't
  // called. The log must hold at least that many further calls, as the range isn't checked.
  auto after = [&](const std::string& name, size_t count) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return std::vector<std::string>(names.begin() + i + 1, names.begin() + i + 1 + count);
    }
    return std::vector<std::string>{};
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(after("IWbemLocator::ConnectServer", 1), (Names{"SysFreeString"}));
  // The language and the query text are both needed until ExecQuery returns, so they are freed
  // together behind it.
  EXPECT_EQ(after("IWbemServices::ExecQuery", 2), (Names{"SysFreeString", "SysFreeString"}));
  EXPECT_EQ(test_harness::CountCalls("SysAllocString"), 3u);
  EXPECT_EQ(test_harness::CountCalls("SysFreeString"), 3u);
}

TEST_F(OsCaptionTest, AFailedConnectionStepLeavesTheSectionEmptyAndReleasesWhatItHad) {
  struct Case {
    const char* failing;
    uint32_t error;
    std::vector<std::string> releases;  // and CoUninitialize last
  };
  // The later the step fails, the more there is to release, and the services go before the locator
  // that made them. Security has two rows because an error other than RPC_E_TOO_LATE must end the
  // query.
  const Case cases[] = {
      {"CoInitializeSecurity", static_cast<uint32_t>(E_OUTOFMEMORY), {"CoUninitialize"}},
      {"CoInitializeSecurity", static_cast<uint32_t>(E_FAIL), {"CoUninitialize"}},
      {"CoCreateInstance", static_cast<uint32_t>(REGDB_E_CLASSNOTREG), {"CoUninitialize"}},
      {"IWbemLocator::ConnectServer", static_cast<uint32_t>(WBEM_E_INVALID_NAMESPACE),
       {"IWbemLocator::Release", "CoUninitialize"}},
      {"CoSetProxyBlanket", static_cast<uint32_t>(E_INVALIDARG),
       {"IWbemServices::Release", "IWbemLocator::Release", "CoUninitialize"}},
      {"IWbemServices::ExecQuery", static_cast<uint32_t>(WBEM_E_INVALID_QUERY),
       {"IWbemServices::Release", "IWbemLocator::Release", "CoUninitialize"}},
  };
  for (const Case& c : cases) {
    Use(Os({Object({{"Caption", Str("Microsoft Windows 10 Pro")}})}));
    // Set after Use, so that this round has its own fault and none from the row before.
    test_harness::FailEvery(c.failing, c.error);
    const Outcome outcome = Run();
    EXPECT_EQ(outcome.text, "") << c.failing;
    EXPECT_FALSE(outcome.result) << c.failing;
    EXPECT_EQ(outcome.uninitialize, 1u) << c.failing;
    EXPECT_EQ(outcome.outstanding, "") << c.failing;
    EXPECT_EQ(Releases(), c.releases) << c.failing;
    // After the apartment is left, nothing may follow but the expected frees; an interface
    // released that late would show up here.
    EXPECT_EQ(CallsAfterUninitialize(), kComFrees) << c.failing;
  }
}

TEST_F(OsCaptionTest, AProcessSecuritySetAlreadyIsUsedAsItIs) {
  linux_platform::Machine m = Os({Object({{"Caption", Str("Microsoft Windows 10 Pro")}})});
  // Makes CoInitializeSecurity answer RPC_E_TOO_LATE, as it does in a process whose host has set
  // the security before.
  m.desktop.com.host_set_security = true;
  Use(m);
  const Outcome outcome = Run();
  // The refusal is accepted at once, without a second try.
  EXPECT_EQ(test_harness::CountCalls("CoInitializeSecurity"), 1u);
  EXPECT_EQ(outcome.text, "Microsoft Windows 10 Pro\n");
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.uninitialize, 1u);
  EXPECT_EQ(outcome.outstanding, "");
}

TEST_F(OsCaptionTest, RpcETooLateFromTheFaultPlanAlsoLetsTheQueryGoOn) {
  Use(Os({Object({{"Caption", Str("Microsoft Windows 10 Pro")}})}));
  // The same answer, this time injected as a fault and not produced by the modeled process, so the
  // query must go by the code alone.
  test_harness::FailEvery("CoInitializeSecurity", static_cast<uint32_t>(RPC_E_TOO_LATE));
  const Outcome outcome = Run();
  EXPECT_EQ(outcome.text, "Microsoft Windows 10 Pro\n");
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.uninitialize, 1u);
  EXPECT_EQ(outcome.outstanding, "");
}

TEST_F(OsCaptionTest, TheObjectsAreReleasedInTheirOrderBeforeTheApartmentIsLeft) {
  Use(Os({Object({{"Caption", Str("A")}}), Object({{"Caption", Str("B")}})}));
  ASSERT_EQ(Run().text, "A\nB\n");
  // Each object is released within the walk. The enumerator goes last of the interfaces, after the
  // services and the locator, yet still before CoUninitialize.
  EXPECT_EQ(Releases(), (std::vector<std::string>{"IWbemClassObject::Release", "IWbemClassObject::Release",
                                                  "IWbemServices::Release", "IWbemLocator::Release",
                                                  "IEnumWbemClassObject::Release", "CoUninitialize"}));
  EXPECT_EQ(CallsAfterUninitialize(), kComFrees);
}

// Every platform call of one query made to fail in turn: nothing stays
// open or owed, CoUninitialize is called once, and the text is what the
// failure leaves. The table is also the query's whole call sequence.
TEST_F(OsCaptionTest, EveryFailingCallLeavesItsDocumentedTextAndNothingOpen) {
  const std::string whole = "Microsoft Windows 10 ProService Pack 1\n";
  // When one property can't be read or converted, the other is still written, and the line feed
  // with it.
  const std::string no_caption = "Service Pack 1\n";
  const std::string no_service_pack = "Microsoft Windows 10 Pro\n";
  struct Step {
    const char* call;
    std::string text;
    bool result;
  };
  // Rows stand in the order of the log, and a row's position gives the number of the call to fail,
  // so a platform call added to the query needs its row at the same place. A failing Next looks
  // like the end of the walk: the text is empty but the result is true. Failures while freeing or
  // releasing change neither text nor result.
  const std::vector<Step> steps = {
      {"CoInitializeSecurity", "", false},
      {"CoCreateInstance", "", false},
      {"SysAllocString", "", false},  // the namespace string
      {"IWbemLocator::ConnectServer", "", false},
      {"SysFreeString", whole, true},
      {"CoSetProxyBlanket", "", false},
      {"MultiByteToWideChar", "", false},  // "WQL"
      {"SysAllocString", "", false},
      {"MultiByteToWideChar", "", false},  // the query text
      {"SysAllocString", "", false},
      {"IWbemServices::ExecQuery", "", false},
      {"SysFreeString", whole, true},
      {"SysFreeString", whole, true},
      {"IEnumWbemClassObject::Next", "", true},
      {"IWbemClassObject::Get", no_caption, true},
      {"WideCharToMultiByte", no_caption, true},  // the size
      {"GetProcessHeap", whole, true},
      {"HeapAlloc", no_caption, true},
      {"WideCharToMultiByte", no_caption, true},  // the conversion
      {"VariantClear", whole, true},
      {"IWbemClassObject::Get", no_service_pack, true},
      {"WideCharToMultiByte", no_service_pack, true},
      {"GetProcessHeap", whole, true},
      {"HeapAlloc", no_service_pack, true},
      {"WideCharToMultiByte", no_service_pack, true},
      {"VariantClear", whole, true},
      {"HeapFree", whole, true},
      {"HeapFree", whole, true},
      {"IWbemClassObject::Release", whole, true},
      {"IEnumWbemClassObject::Next", whole, true},  // the one that ends the walk
      {"IWbemServices::Release", whole, true},
      {"IWbemLocator::Release", whole, true},
      {"IEnumWbemClassObject::Release", whole, true},
      {"CoUninitialize", whole, true},
  };
  const linux_platform::Machine m =
      Os({Object({{"Caption", Str("Microsoft Windows 10 Pro")}, {"CSDVersion", Str("Service Pack 1")}})});

  Use(m);
  // The run without a fault comes first: it shows that the table has the right length before its
  // positions are used as call numbers.
  ASSERT_EQ(Run().text, whole);
  // Behind the loads and the CoInitialize, and before the frees.
  ASSERT_EQ(test_harness::Calls().size(), kComLoadCalls + 1 + steps.size() + kComFrees.size());

  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // Call numbers start at 1. The loads take the first kComLoadCalls numbers and CoInitialize the
    // next, so row 0 is call kComLoadCalls + 2.
    const uint64_t number = kComLoadCalls + i + 2;
    Use(m);
    test_harness::FailCallNumber(number, static_cast<uint32_t>(E_FAIL));
    const Outcome outcome = Run();
    const auto calls = test_harness::Calls();
    // At least, not exactly: a failure often shortens the rest of the sequence, but the call to
    // fail must have been reached.
    ASSERT_GE(calls.size(), number) << step.call;
    EXPECT_EQ(calls[number - 1].name, step.call) << "call " << number;
    EXPECT_TRUE(calls[number - 1].failed) << "call " << number;
    EXPECT_EQ(outcome.text, step.text) << "call " << number << " " << step.call;
    EXPECT_EQ(outcome.result, step.result) << "call " << number << " " << step.call;
    // Also true for the last row, where CoUninitialize itself is the failing call.
    EXPECT_EQ(outcome.uninitialize, 1u) << "call " << number << " " << step.call;
    EXPECT_EQ(outcome.outstanding, "") << "call " << number << " " << step.call;
  }
}

// Queries on many threads at once, each in the COM section the report
// runs it in: one after the other, each gets the line, pays its
// CoInitialize and releases all it had.
TEST_F(OsCaptionTest, QueriesOnManyThreadsAtOnceEachGetTheLineAndLeaveNothingOpen) {
  Use(Os({Object({{"Caption", Str("Microsoft Windows 10 Pro")}})}));
  constexpr int kThreads = 16;
  struct Result {
    bool result = false;
    std::string text;
  };
  // Sized before a thread starts and not changed afterwards, so the references the threads hold
  // stay valid.
  std::vector<Result> results(kThreads);
  std::vector<std::thread> threads;
  for (Result& r : results) {
    // Each thread writes just its own Result, so the results need no lock; they are read after the
    // joins.
    threads.emplace_back([&r] {
      // Zeroed, so that a query that writes nothing leaves an empty string to compare.
      char section[kOsSectionSize] = {};
      r.result = RunWmiSection(QueryOsCaption, section);
      r.text = section;
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Result& r : results) {
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.text, "Microsoft Windows 10 Pro\n");
  }
  EXPECT_EQ(test_harness::CountCalls("CoInitialize"), static_cast<size_t>(kThreads));
  EXPECT_EQ(test_harness::CountCalls("CoUninitialize"), static_cast<size_t>(kThreads));
  EXPECT_EQ(test_harness::Outstanding(), "");
}
