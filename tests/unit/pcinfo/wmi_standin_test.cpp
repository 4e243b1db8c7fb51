// The stand-in's COM apartments and security, its WMI objects, its BSTR and
// VARIANT handling and its ANSI code page, as the WMI sections rely on them.
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/com_ptr.h"
#include "platform_api.h"
#include "win32/runtime.h"
#include "profile/profile.h"
#include "platform_fixture.h"
#include "wmi_test_support.h"

using namespace wmi_test;

namespace {

// Checks the modeled platform itself, calling its COM, string and conversion functions directly
// and comparing answers with the resource counters. The WMI tests follow one path: enter an
// apartment with CoInitialize, Connect, Execute, then walk the enumerator. Their interfaces live
// in an inner block, so that they are released before CoUninitialize ends the apartment.
// Apartments belong to a thread, while security and the counters are shared by the process, so
// each test has to pay back what it entered or reset the counters. The last tests read the same
// model from profile text and files.
class WmiStandinTest : public PlatformTest {
 protected:
  // Asks for the process security with fixed arguments, so a different answer can come only from
  // the state of the thread and the process.
  static HRESULT Security() {
    return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  }

  // Locator, services and the enumerator of `query`, on a thread in COM.
  struct Query {
    // Declared in the order they are made, so they are destroyed in reverse: enumerator, services,
    // locator. A Query has to end before the CoUninitialize of its thread.
    ComPtr<IWbemLocator> locator;
    ComPtr<IWbemServices> services;
    ComPtr<IEnumWbemClassObject> results;
  };
  // Needs a thread that has entered COM. It stops at the first failure and returns that code;
  // services is usable only after a success.
  static HRESULT Connect(Query& q) {
    HRESULT hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                  q.locator.put_untyped());
    if (FAILED(hr)) return hr;
    // ConnectServer refuses a plain wide string, so the name is made a BSTR, and it is freed
    // whether or not the connection succeeds.
    BSTR resource = SysAllocString(L"ROOT\\CIMV2");
    hr = q.locator->ConnectServer(resource, nullptr, nullptr, nullptr, 0, nullptr, nullptr, q.services.put());
    SysFreeString(resource);
    return hr;
  }
  // Needs a Query that Connect has filled. Both strings are freed before the answer is returned,
  // so a refused query leaves no string behind.
  static HRESULT Execute(Query& q, const wchar_t* language, const wchar_t* query) {
    BSTR l = SysAllocString(language);
    BSTR t = SysAllocString(query);
    const HRESULT hr = q.services->ExecQuery(l, t, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                             q.results.put());
    SysFreeString(l);
    SysFreeString(t);
    return hr;
  }
};

// Takes the size and doesn't stop at a NUL, so the terminator a conversion writes is part of the
// comparison.
std::string Narrow(const char* text, int size) { return std::string(text, static_cast<size_t>(size)); }

}  // namespace

// ---- Apartments -------------------------------------------------------------

TEST_F(WmiStandinTest, CoInitializeAnswersByTheApartmentTheThreadIsIn) {
  struct Case {
    linux_platform::HostApartment host;
    HRESULT first, second;
    // How many of the two calls must be paid back. S_FALSE is a success and counts,
    // RPC_E_CHANGED_MODE doesn't: 2 for a single-threaded host, 0 for a multithreaded one.
    uint64_t owed;
  };
  const Case cases[] = {
      {linux_platform::HostApartment::None, S_OK, S_FALSE, 2},
      {linux_platform::HostApartment::SingleThreaded, S_FALSE, S_FALSE, 2},
      {linux_platform::HostApartment::MultiThreaded, RPC_E_CHANGED_MODE, RPC_E_CHANGED_MODE, 0},
  };
  for (const Case& c : cases) {
    linux_platform::Machine m;
    m.desktop.com.thread_apartment = c.host;
    Use(m);
    EXPECT_EQ(CoInitialize(nullptr), c.first);
    EXPECT_EQ(CoInitialize(nullptr), c.second);
    EXPECT_EQ(test_harness::Counter(test_harness::Resource::ComInitialisation).acquired, c.owed);
    // Pays exactly the entries that succeeded. In the multithreaded row this runs zero times, as a
    // CoUninitialize there would leave an apartment that the host entered.
    for (uint64_t i = 0; i < c.owed; ++i) CoUninitialize();
    EXPECT_EQ(test_harness::Outstanding(), "");
  }
}

TEST_F(WmiStandinTest, EachThreadHasItsOwnApartment) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  std::thread other([] {
    // S_OK and not S_FALSE, although the process is already in COM: the answer depends on this
    // thread alone.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
  other.join();
  // The other thread's CoUninitialize didn't touch this thread's entry, so this is a second one
  // and two have to be paid back.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
  CoUninitialize();
}

// A host thread chooses its apartment with CoInitializeEx; CoInitialize,
// which asks for a single-threaded one, is refused on a thread of the
// multithreaded apartment, and the reverse. The apartment lasts until the
// CoUninitialize that pays the thread's last entry.
TEST_F(WmiStandinTest, CoInitializeExPutsTheThreadInTheApartmentItAsksFor) {
  struct Case {
    const char* name;
    DWORD first;  // the host's CoInitializeEx
    // The answers to three further calls on the same thread: the first flag again, then each of
    // the two kinds. One of the last two is refused in either row.
    HRESULT same_again, multithreaded, single_threaded;
  };
  const Case cases[] = {
      {"multithreaded", COINIT_MULTITHREADED, S_FALSE, S_FALSE, RPC_E_CHANGED_MODE},
      {"single-threaded", COINIT_APARTMENTTHREADED, S_FALSE, RPC_E_CHANGED_MODE, S_FALSE},
  };
  for (const Case& c : cases) {
    // A new thread for each row starts in no apartment, so the choice of the row before can't
    // influence it.
    std::thread host([&c] {
      ASSERT_EQ(CoInitializeEx(nullptr, c.first), S_OK) << c.name;
      EXPECT_EQ(CoInitializeEx(nullptr, c.first), c.same_again) << c.name;
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), c.multithreaded) << c.name;
      EXPECT_EQ(CoInitialize(nullptr), c.single_threaded) << c.name;
      // Three entries succeeded; the refused one owes nothing.
      EXPECT_EQ(test_harness::Counter(test_harness::Resource::ComInitialisation).outstanding(), 3) << c.name;
      EXPECT_EQ(Security(), S_OK) << c.name << ": COM calls may be made in either kind";
      // The first call, its repetition and the one matching kind make three entries. The apartment
      // ends with the third CoUninitialize, not earlier.
      for (int i = 0; i < 3; ++i) CoUninitialize();
      // Left: the thread may choose again.
      const DWORD other = c.first == COINIT_MULTITHREADED ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
      EXPECT_EQ(CoInitializeEx(nullptr, other), S_OK) << c.name;
      CoUninitialize();
    });
    host.join();
    EXPECT_EQ(test_harness::Outstanding(), "") << c.name;
    EXPECT_EQ(CoInitialize(nullptr), S_OK) << c.name << ": the test's own thread is in no apartment";
    CoUninitialize();
  }
  // Unaccepted flags and a reserved pointer that isn't null are both refused, and neither refusal
  // counts as an entry.
  EXPECT_EQ(CoInitializeEx(nullptr, 0x40), E_INVALIDARG);
  int reserved = 0;
  EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
  EXPECT_EQ(test_harness::Outstanding(), "");
}

TEST_F(WmiStandinTest, ACoUninitializeThatNothingOwedShowsAsANegativeCount) {
  CoUninitialize();
  EXPECT_EQ(test_harness::Outstanding(), "COM initialisation: -1 outstanding\n");
  // Drops the count of -1 that this test made on purpose, so that it isn't taken for a leak.
  test_harness::Reset();
}

// ---- Process security ---------------------------------------------------------

TEST_F(WmiStandinTest, TheProcessSecurityIsSetOnceWhileComLivesInTheProcess) {
  // Security can't be set before the thread is in COM, and this refusal doesn't use up the one
  // chance: the call after CoInitialize succeeds.
  EXPECT_EQ(Security(), CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(Security(), S_OK);
  EXPECT_EQ(Security(), RPC_E_TOO_LATE);
  CoUninitialize();
  // The last apartment was left: COM and its security went with it.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(Security(), S_OK);
  CoUninitialize();
}

TEST_F(WmiStandinTest, ASecondRoundMeetsTheSecurityOfTheFirstWhereComStaysAlive) {
  struct Case {
    const char* name;
    linux_platform::ComModel com;
    // The answers of CoInitializeSecurity in two rounds of entering, setting and leaving.
    HRESULT first_round, second_round;
  };
  linux_platform::ComModel host_set;
  host_set.host_set_security = true;
  linux_platform::ComModel outlives;
  outlives.security_outlives_com = true;
  linux_platform::ComModel sta;
  sta.thread_apartment = linux_platform::HostApartment::SingleThreaded;
  linux_platform::ComModel mta;
  mta.thread_apartment = linux_platform::HostApartment::MultiThreaded;
  // The second round succeeds only if leaving the first ended COM and nothing else preserved the
  // security. A host apartment of either kind keeps COM alive, so the first setting is still
  // there. Security set by the host is met in the first round already.
  const Case cases[] = {
      {"no host COM", linux_platform::ComModel{}, S_OK, S_OK},
      {"host set the security", host_set, RPC_E_TOO_LATE, RPC_E_TOO_LATE},
      {"security outlives COM", outlives, S_OK, RPC_E_TOO_LATE},
      {"host thread in an STA", sta, S_OK, RPC_E_TOO_LATE},
      {"host thread in the MTA", mta, S_OK, RPC_E_TOO_LATE},
  };
  for (const Case& c : cases) {
    linux_platform::Machine m;
    m.desktop.com = c.com;
    Use(m);
    HRESULT rounds[2];
    for (HRESULT& round : rounds) {
      // On a host thread in the MTA CoInitialize is refused, yet Security still works in the
      // host's apartment. The flag keeps the round from paying for an entry it never made.
      const bool entered = SUCCEEDED(CoInitialize(nullptr));
      round = Security();
      if (entered) CoUninitialize();
    }
    EXPECT_EQ(rounds[0], c.first_round) << c.name;
    EXPECT_EQ(rounds[1], c.second_round) << c.name;
    EXPECT_EQ(test_harness::Outstanding(), "") << c.name;
  }
}

TEST_F(WmiStandinTest, AnotherThreadInComKeepsTheSecurityOfTheProcess) {
  // One promise tells this thread that the other is in COM, the second tells the other when to
  // leave. Without them the other thread could enter too late or leave too early, and the answers
  // would vary.
  std::promise<void> entered;
  std::promise<void> leave;
  std::thread other([&] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    entered.set_value();
    leave.get_future().wait();
    CoUninitialize();
  });
  entered.get_future().wait();
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(Security(), S_OK);
  // This thread leaves, but it isn't the last in the process, so the security survives and the
  // next attempt comes too late.
  CoUninitialize();
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(Security(), RPC_E_TOO_LATE);
  CoUninitialize();
  // Given only after the last check, since the waiting thread is what keeps COM alive; the join
  // would hang without it.
  leave.set_value();
  other.join();
}

// ---- Objects ------------------------------------------------------------------

TEST_F(WmiStandinTest, TheLocatorIsMadeOnlyInAnApartmentAndForTheWbemLocatorClass) {
  // Starts as a pointer that isn't null, so the check after the failed call proves that the call
  // itself cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  // The interface's identifier in place of the class is an unknown class; the next call swaps the
  // other way and asks a known class for an unknown interface.
  EXPECT_EQ(CoCreateInstance(IID_IWbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, CLSID_WbemLocator, &object),
            E_NOINTERFACE);
  EXPECT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, &object), S_OK);
  ASSERT_NE(object, nullptr);
  auto* locator = static_cast<IWbemLocator*>(object);
  EXPECT_EQ(test_harness::Outstanding(), "COM reference: 1 outstanding\nCOM initialisation: 1 outstanding\n");
  // AddRef and Release answer the new count: 2, then 1, then 0 when the object goes.
  EXPECT_EQ(locator->AddRef(), 2u);
  EXPECT_EQ(locator->Release(), 1u);
  EXPECT_EQ(locator->Release(), 0u);
  // Two references were acquired, the one from CoCreateInstance and the one from AddRef; the two
  // releases match them.
  EXPECT_EQ(test_harness::Counter(test_harness::Resource::ComReference).acquired, 2u);
  CoUninitialize();
}

TEST_F(WmiStandinTest, TheServicesObjectKnowsOnlyRootCimv2AndWqlSelectQueriesOverBstrs) {
  Use(TypicalMachine());
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    Query q;
    ASSERT_EQ(Connect(q), S_OK);
    // The same text as a valid namespace, but not made by SysAllocString: it is refused for the
    // kind of string, not for its content.
    const std::wstring plain = L"ROOT\\CIMV2";  // not a BSTR
    ComPtr<IWbemServices> other;
    EXPECT_EQ(q.locator->ConnectServer(const_cast<wchar_t*>(plain.c_str()), nullptr, nullptr, nullptr, 0, nullptr,
                                       nullptr, other.put()),
              WBEM_E_INVALID_PARAMETER);
    BSTR elsewhere = SysAllocString(L"ROOT\\DEFAULT");
    EXPECT_EQ(q.locator->ConnectServer(elsewhere, nullptr, nullptr, nullptr, 0, nullptr, nullptr, other.put()),
              WBEM_E_INVALID_NAMESPACE);
    SysFreeString(elsewhere);
    // Neither refused connection may leave an interface in the output.
    EXPECT_FALSE(other);

    // Three steps apart: a wrong language, a right language with a property list instead of the
    // star, and then a valid query in lower case, which shows that case doesn't matter in the
    // language, the keywords or the class name.
    EXPECT_EQ(Execute(q, L"SQL", L"SELECT * FROM Win32_DiskDrive"), WBEM_E_INVALID_QUERY_TYPE);
    EXPECT_EQ(Execute(q, L"WQL", L"SELECT Model FROM Win32_DiskDrive"), WBEM_E_INVALID_QUERY);
    EXPECT_EQ(Execute(q, L"wql", L"select * from win32_diskdrive"), S_OK);
    ASSERT_TRUE(q.results);
    EXPECT_EQ(CoSetProxyBlanket(q.services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                                RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
              S_OK);
    // The log names the interface the blanket was set on, which the query's own test relies on.
    EXPECT_EQ(test_harness::Calls().back().args[0], "IWbemServices");
  }
  CoUninitialize();
}

TEST_F(WmiStandinTest, NextHandsOutTheInstancesInOrderThenNothing) {
  Use(WithClass("Win32_DiskDrive", {Drive(Str("IDE"), Str("A")), Drive(Str("SCSI"), Str("B")),
                                    Drive(Str("IDE"), Str("C"))}));
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    Query q;
    ASSERT_EQ(Connect(q), S_OK);
    ASSERT_EQ(Execute(q, L"WQL", L"SELECT * FROM Win32_DiskDrive"), S_OK);
    IWbemClassObject* objects[2] = {};
    // Starts as 9, a count no call here can deliver, so the checks show that Next writes it each
    // time.
    ULONG returned = 9;
    // Three instances are fetched two at a time. The first call fills the request and answers no
    // error; the second delivers the one left and answers WBEM_S_FALSE. That code therefore
    // doesn't mean that nothing came: the count has to be read too.
    EXPECT_EQ(q.results->Next(static_cast<LONG>(WBEM_INFINITE), 2, objects, &returned), WBEM_S_NO_ERROR);
    EXPECT_EQ(returned, 2u);
    for (IWbemClassObject* o : objects) o->Release();
    EXPECT_EQ(q.results->Next(static_cast<LONG>(WBEM_INFINITE), 2, objects, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 1u);
    // Only the first place was filled by this call. The second still holds a pointer that was
    // released above.
    objects[0]->Release();
    EXPECT_EQ(q.results->Next(static_cast<LONG>(WBEM_INFINITE), 1, objects, &returned), WBEM_S_FALSE);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(test_harness::CountCalls("IWbemClassObject::Release"), 3u);
    // The last call in the log is the Next that found nothing, so the one before it is the release
    // of the third instance, index 2.
    EXPECT_EQ(test_harness::Calls()[test_harness::Calls().size() - 2].args,
              (std::vector<std::string>{"Win32_DiskDrive[2]"}));
  }
  CoUninitialize();
}

TEST_F(WmiStandinTest, GetHandsOutEachKindOfValueAndTheStringsAreCountedUntilCleared) {
  Use(WithClass("Win32_OperatingSystem", {Object({{"Caption", Str("Microsoft Windows 10 Pro")},
                                                  {"Description", NullString()},
                                                  {"CSDVersion", Null()},
                                                  {"OSLanguage", Int(1033)},
                                                  {"Primary", Value{Value::Type::Bool, "", 1}}})}));
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    Query q;
    ASSERT_EQ(Connect(q), S_OK);
    ASSERT_EQ(Execute(q, L"WQL", L"SELECT * FROM Win32_OperatingSystem"), S_OK);
    // Holds the object for all the rows and lets it go at the end of the block, before
    // CoUninitialize.
    ComPtr<IWbemClassObject> os;
    ULONG returned = 0;
    q.results->Next(static_cast<LONG>(WBEM_INFINITE), 1, os.put(), &returned);
    ASSERT_EQ(returned, 1u);

    struct Case {
      const wchar_t* name;
      HRESULT result;
      VARTYPE vt;
      CIMTYPE cim;
    };
    // The lower-case "caption" shows that names are matched without regard to case. Two kinds of
    // nothing differ: Description is a string variant with a null pointer, CSDVersion a null
    // variant. Both still report the string type 8; 3 is a 32-bit integer and 11 a boolean.
    const Case cases[] = {
        {L"caption", WBEM_S_NO_ERROR, VT_BSTR, 8}, {L"Description", WBEM_S_NO_ERROR, VT_BSTR, 8},
        {L"CSDVersion", WBEM_S_NO_ERROR, VT_NULL, 8}, {L"OSLanguage", WBEM_S_NO_ERROR, VT_I4, 3},
        {L"Primary", WBEM_S_NO_ERROR, VT_BOOL, 11},   {L"Model", WBEM_E_NOT_FOUND, VT_EMPTY, -1},
    };
    for (const Case& c : cases) {
      VARIANT value;
      VariantInit(&value);
      // Starts as -1, so the row for the missing property can show that a failed Get leaves the
      // type alone.
      CIMTYPE cim = -1;
      EXPECT_EQ(os->Get(c.name, 0, &value, &cim, nullptr), c.result) << linux_platform::runtime::Text(c.name);
      EXPECT_EQ(V_VT(&value), c.vt) << linux_platform::runtime::Text(c.name);
      EXPECT_EQ(cim, c.cim) << linux_platform::runtime::Text(c.name);
      if (c.vt == VT_I4) {
        EXPECT_EQ(V_I4(&value), 1033);
      }
      if (c.vt == VT_BOOL) {
        // A true VARIANT_BOOL is -1, although the model holds the number 1.
        EXPECT_EQ(V_BOOL(&value), -1);
      }
      if (std::wstring(c.name) == L"caption") {
        EXPECT_EQ(linux_platform::runtime::Text(V_BSTR(&value)), "Microsoft Windows 10 Pro");
        // The string now belongs to the variant, and the count stays at 1 until VariantClear frees
        // it.
        EXPECT_EQ(test_harness::Counter(test_harness::Resource::String).outstanding(), 1);
      }
      if (std::wstring(c.name) == L"Description") {
        EXPECT_EQ(V_BSTR(&value), nullptr);
      }
      // Called for the missing property as well: clearing an empty variant succeeds and changes
      // nothing.
      EXPECT_EQ(VariantClear(&value), S_OK);
      EXPECT_EQ(V_VT(&value), VT_EMPTY);
      EXPECT_EQ(test_harness::Counter(test_harness::Resource::String).outstanding(), 0);
    }
  }
  CoUninitialize();
}

TEST_F(WmiStandinTest, BstrsKeepTheirLengthAndAreCountedFromMakingToFreeing) {
  BSTR text = SysAllocString(L"WQL");
  ASSERT_NE(text, nullptr);
  // The length leaves out the NUL.
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(test_harness::Outstanding(), "BSTR: 1 outstanding\n");
  SysFreeString(text);
  EXPECT_EQ(test_harness::Outstanding(), "");
  // Freed twice: nothing more is freed, but the counters show it.
  SysFreeString(text);
  EXPECT_EQ(test_harness::Outstanding(), "BSTR: -1 outstanding\n");
  EXPECT_EQ(test_harness::Calls().back().args, (std::vector<std::string>{"(not a live BSTR)"}));
  // Removes the -1 left by the second free, so the checks below start from zero.
  test_harness::Reset();
  // A null source gives a null result even without a fault, so null alone doesn't say that memory
  // ran out.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  test_harness::FailEvery("SysAllocString", static_cast<uint32_t>(E_OUTOFMEMORY));
  EXPECT_EQ(SysAllocString(L"x"), nullptr);
  // A failed allocation isn't counted, so there is nothing to free after it.
  EXPECT_EQ(test_harness::Outstanding(), "");
}

// ---- The ANSI code page ----------------------------------------------------------

TEST_F(WmiStandinTest, TheAnsiCodePageIsWindows1252WithAQuestionMarkForTheRest) {
  struct Case {
    const wchar_t* wide;
    const char* ansi;
  };
  // Bytes 0x80 to 0x9f are where this code page differs from the code points: the euro sign U+20AC
  // becomes 0x80, while U+00E9 keeps its value 0xe9.
  const Case cases[] = {
      {L"Microsoft Windows 10 Pro", "Microsoft Windows 10 Pro"},
      {L"Caf\u00e9 \u00bd", "Caf\xe9 \xbd"},
      {L"\u20ac\u2013\u2122\u0178", "\x80\x96\x99\x9f"},
      {L"\u0081\u009d", "\x81\x9d"},               // undefined bytes stand for C1 controls
      {L"\u0080", "?"},                            // a C1 control the code page moved
      {L"\u03a9 \u0100 \u4e2d", "? ? ?"},          // no best fit: Greek, Latin Extended, CJK
      {L"\U0001F600", "?"},                        // beyond U+FFFF: one character
  };
  for (const Case& c : cases) {
    // Asks for the size first, which includes the NUL: the row with six characters gives 7.
    const int size = WideCharToMultiByte(CP_ACP, 0, c.wide, -1, nullptr, 0, nullptr, nullptr);
    ASSERT_GT(size, 0);
    // Filled with x, so a byte the conversion failed to write would show in the comparison.
    std::vector<char> text(static_cast<size_t>(size), 'x');
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, c.wide, -1, text.data(), size, nullptr, nullptr), size);
    EXPECT_EQ(Narrow(text.data(), size), std::string(c.ansi) + '\0') << c.ansi;

    std::vector<WCHAR> back(static_cast<size_t>(size) + 1, L'x');
    // A question mark in the expected bytes marks a row that lost characters and so can't be
    // converted back.
    const bool representable = std::string(c.ansi).find('?') == std::string::npos;
    if (representable) {
      // One byte stands for one character here, so the way back needs the same size.
      EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.ansi, -1, back.data(), size), size);
      EXPECT_EQ(std::wstring(back.data()), std::wstring(c.wide));
    }
  }
}

TEST_F(WmiStandinTest, TheConversionsFollowThePlatformsSizeProtocol) {
  // The size asked for counts the NUL; a length without NUL gives none.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"Pro", -1, nullptr, 0, nullptr, nullptr), 4);
  char out[8] = "zzzzzzz";
  // With a length of 3 the Greek letter behind it isn't read and no NUL is written, so the z's
  // that were there remain after "Pro".
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"Pro\u03a9", 3, out, 8, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(out), "Prozzzz");

  // Too small: what fits is written, the call answers 0.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"Windows", -1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Compared by length, because the four characters written have no NUL behind them.
  EXPECT_EQ(std::string(out, 4), "Wind");

  // A default character and the used-default flag, when the caller asks.
  BOOL used = FALSE;
  // The letter, the default character and the NUL make 3.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\u03a9", -1, out, 8, "#", &used), 3);
  EXPECT_EQ(std::string(out), "a#");
  EXPECT_EQ(used, TRUE);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"ab", -1, out, 8, nullptr, &used), 3);
  // placeholder
  EXPECT_EQ(used, FALSE);

  // Only the ANSI code page is modeled.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"ab", -1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  WCHAR wide[4] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "WQL", -1, nullptr, 0), 4);
  // Three places hold the letters but not the NUL, and that counts as too small; with four the
  // call succeeds.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "WQL", -1, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "WQL", -1, wide, 4), 4);
  EXPECT_EQ(std::wstring(wide), L"WQL");
  // A source length of 0 is an invalid parameter, not an empty text, so a 0 answer has to be told
  // apart by GetLastError.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "", 0, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---- Profiles --------------------------------------------------------------------

TEST_F(WmiStandinTest, AProfileDescribesTheHostsComUseAndTheWmiObjects) {
  const linux_platform::Machine m = linux_platform::LoadProfileFile(ProfilePath("fixtures/wmi-typed-values.json"));
  EXPECT_EQ(m.desktop.com.thread_apartment, linux_platform::HostApartment::SingleThreaded);
  EXPECT_TRUE(m.desktop.com.host_set_security);
  EXPECT_TRUE(m.desktop.com.security_outlives_com);
  ASSERT_EQ(m.desktop.wmi.classes.size(), 2u);
  EXPECT_EQ(m.desktop.wmi.classes[0].name, "Win32_OperatingSystem");
  // A class listed without instances is kept as an empty class, not dropped.
  EXPECT_TRUE(m.desktop.wmi.classes[1].instances.empty());
  const auto& properties = m.desktop.wmi.classes[0].instances.at(0).properties;
  ASSERT_EQ(properties.size(), 6u);
  using T = Value::Type;
  // In the order of the file, since the loop below compares by position.
  const std::vector<std::pair<std::string, T>> expected = {
      {"Caption", T::String}, {"CSDVersion", T::Null},        {"OSLanguage", T::Int32},
      {"Primary", T::Bool},   {"Description", T::NullString}, {"Organization", T::String},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(properties[i].first, expected[i].first);
    EXPECT_EQ(properties[i].second.type, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(properties[2].second.number, 1033);
  // The length is given because the text has a NUL inside; the profile must keep what follows it.
  EXPECT_EQ(properties[5].second.text, std::string("A\0B", 3));

  const linux_platform::Machine sample = linux_platform::LoadProfileFile(ProfilePath("sample-desktop.json"));
  EXPECT_EQ(sample.desktop.com.thread_apartment, linux_platform::HostApartment::None);
  ASSERT_EQ(sample.desktop.wmi.classes.size(), 2u);
  EXPECT_EQ(sample.desktop.wmi.classes[1].instances.at(0).properties.at(1).second.text, "WDC WD10EZEX-08WN4A0");
}

TEST_F(WmiStandinTest, ABadComOrWmiKeyIsRefusedByName) {
  struct Bad {
    const char* text;
    const char* message;
  };
  // Each message gives the file, the path to the key and the reason, with an index for an array
  // element. The value 4294967296 is 2 to the power of 32, one more than 32 bits can hold.
  const Bad cases[] = {
      {R"({"desktop": {"com": {"thread_apartment": "apartment"}}})",
       R"(bad.json: desktop.com.thread_apartment: expected "none", "sta" or "mta")"},
      {R"({"desktop": {"com": {"host_set_security": 1}}})",
       "bad.json: desktop.com.host_set_security: expected true or false"},
      {R"({"desktop": {"com": {"apartment": "sta"}}})", "bad.json: desktop.com.apartment: unknown key"},
      {R"({"desktop": {"wmi": {"class": {}}}})", "bad.json: desktop.wmi.class: unknown key"},
      {R"({"desktop": {"wmi": {"classes": {"Win32_DiskDrive": {}}}}})",
       "bad.json: desktop.wmi.classes.Win32_DiskDrive: expected an array"},
      {R"({"desktop": {"wmi": {"classes": {"Win32_DiskDrive": [7]}}}})",
       "bad.json: desktop.wmi.classes.Win32_DiskDrive[0]: expected an object"},
      {R"({"desktop": {"wmi": {"classes": {"Win32_DiskDrive": [{"Model": [1]}]}}}})",
       R"(bad.json: desktop.wmi.classes.Win32_DiskDrive[0].Model: expected a string, null, a whole number, true, false or {"bstr": null})"},
      {R"({"desktop": {"wmi": {"classes": {"Win32_DiskDrive": [{"Index": 4294967296}]}}}})",
       "bad.json: desktop.wmi.classes.Win32_DiskDrive[0].Index: value 4294967296 is out of range"},
  };
  for (const Bad& c : cases) {
    try {
      linux_platform::LoadProfileText(c.text, "bad.json");
      // Reached only if the text was accepted. Without it a bad profile that loads would pass
      // unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const linux_platform::ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}
