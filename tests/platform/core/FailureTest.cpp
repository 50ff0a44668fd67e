// Empty references and other failures end what was in progress with one
// error line; opening addresses refuses what is not a web or store address.
#include "CoreTestUtil.h"

#include <nlohmann/json.hpp>

namespace coretest {
namespace {

using ud::GameObject;
using ud::ObjectRef;
using ud::Ref;
using ud::Sequence;

class FailureTest : public CoreTest {};

// Goes through one of its references in the place a test asks for.
class Holder : public ud::Component {
  UD_COMPONENT(Holder)
  ObjectRef Target;
  Ref<Probe> Other;
  // Being unregistered, it is empty in every test, whereas Target and Other can be filled first
  // and emptied later.
  static inline ud::Single<Probe> Boss{"Boss.Instance"};  // never registered

  std::string which;  // "object", "ref", "single" or "throw"
  std::string where;  // "frame", "call", "sequence" or "contact"
  int reached = 0;    // how often the code after the failing line ran
  int attempts = 0;

  // Attempts are counted before the access and reached after it. A failing access throws in
  // between, so attempts goes up while reached stays at 0.
  void touch() {
    ++attempts;
    if (which == "object") Target->setName("x");
    if (which == "ref") Other->setEnabled(false);
    if (which == "single") Boss->setEnabled(false);
    if (which == "throw") throw std::runtime_error("the fuel table is broken");
    ++reached;
  }
  // Until a test sets where, the steps do nothing, so frames run during the set-up count no
  // attempts.
  void onFrame() override {
    if (where == "frame") touch();
  }
  void onTriggerEnter(ud::Collider&) override {
    if (where == "contact") touch();
  }
  // Registered as an operation in describe, so that invoke can find it by the name "Touch".
  void Touch() { touch(); }
  // The first touch comes before the first co_await, so an empty reference fails in the sequence's
  // very first run. Without a failure it would touch once a frame without end.
  Sequence loop() {
    for (;;) {
      touch();
      co_await ud::nextFrame();
    }
  }
  // The names given here for the two references are the ones the expected error lines use, as in
  // "Target is empty".
  static void describe(ud::ClassBuilder<Holder>& c) {
    c.field("Target", &Holder::Target).field("Other", &Holder::Other).op("Touch", &Holder::Touch);
  }
};

struct FailCase {
  const char* which;
  const char* where;
  const char* says;  // the error line, after "Holder on H: "
  // A failing frame step is tried again in each frame and so gives 10 lines. A call, a sequence or
  // a contact ends after one.
  int lines;         // error lines after ten frames
};

class EmptyReference : public FailureTest, public ::testing::WithParamInterface<FailCase> {};

// Both references are filled with a live object first and emptied by destroying it, so the failure
// is that of a handle gone stale, not of one never set. Only then is the failing place switched on
// and ten frames counted.
TEST_P(EmptyReference, WritesOneLineAndEndsWhatWasInProgress) {
  const FailCase& tc = GetParam();
  // Inside the build bracket the objects can be put together and their references set before
  // activate brings them to life.
  engine().beginBuild();
  GameObject& o = engine().createObject("H");
  o.addComponent<ud::Rigidbody>();
  // As a trigger it reports contacts through onTriggerEnter, which the contact cases rely on.
  o.addComponent<ud::SphereCollider>().isTrigger = true;
  Holder& h = o.addComponent<Holder>();
  h.which = tc.which;
  GameObject& gone = engine().createObject("Gone");
  h.Target = gone.ref();
  h.Other = Ref<Probe>(gone.addComponent<Probe>());
  engine().endBuild();
  engine().activate(o);
  engine().activate(gone);
  engine().destroy(gone);  // both references read empty from the next frame on
  frame();
  // Anything written during the set-up is dropped, so the count below covers only the failing
  // place.
  clearErrors();
  h.where = tc.where;
  // With a delay of 0 the call still waits for a later frame, so its failure falls within the ten
  // frames below.
  if (h.where == "call") h.invoke("Touch", 0.0);
  if (h.where == "sequence") h.startSequence(h.loop());  // fails at once, inside the call
  // The rock keeps its default position, as H does, so its box overlaps H's sphere. Entering is
  // reported once, hence the single error line.
  if (h.where == "contact") engine().createObject("Rock").addComponent<ud::BoxCollider>();
  frames(10);
  // An assertion that stops the test, because the next line reads the first entry of the list.
  ASSERT_EQ(static_cast<int>(errors().size()), tc.lines) << errorText();
  EXPECT_EQ(errors()[0], std::string("Holder on H: ") + tc.says);
  EXPECT_EQ(h.reached, 0);
  // Each error line must go with an attempt, so a line from somewhere else cannot make up the
  // number.
  EXPECT_GE(h.attempts, tc.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyReference,
    ::testing::Values(FailCase{"object", "frame", "Target is empty (frame step ended)", 10},
                      FailCase{"ref", "frame", "Other is empty (frame step ended)", 10},
                      FailCase{"single", "frame", "Boss.Instance is empty (frame step ended)", 10},
                      FailCase{"throw", "frame", "the fuel table is broken (frame step ended)", 10},
                      FailCase{"object", "call", "Target is empty (Touch ended)", 1},
                      FailCase{"ref", "call", "Other is empty (Touch ended)", 1},
                      FailCase{"single", "call", "Boss.Instance is empty (Touch ended)", 1},
                      // a sequence that meets an empty reference ends for good
                      FailCase{"object", "sequence", "Target is empty (sequence ended)", 1},
                      FailCase{"ref", "sequence", "Other is empty (sequence ended)", 1},
                      FailCase{"single", "sequence", "Boss.Instance is empty (sequence ended)", 1},
                      FailCase{"object", "contact", "Target is empty (trigger contact ended)", 1},
                      FailCase{"single", "contact",
                               "Boss.Instance is empty (trigger contact ended)", 1}),
    [](const auto& instance) {
      // Joins the two words into names such as "object_frame". Each pair occurs once in the list,
      // which keeps the test names unique.
      return std::string(instance.param.which) + "_" + instance.param.where;
    });

// Target was never set here. The sequence runs up to its first wait inside startSequence, so the
// error is there before any frame. The five frames after it add neither an attempt nor an error,
// so the sequence is not resumed.
TEST_F(FailureTest, SequenceFailingInItsFirstRunEndsInsideTheCall) {
  GameObject& o = engine().createObject("H");
  Holder& h = o.addComponent<Holder>();
  h.which = "object";
  h.startSequence(h.loop());
  EXPECT_EQ(errors().size(), 1u);
  frames(5);
  EXPECT_EQ(h.attempts, 1);
  EXPECT_EQ(errors().size(), 1u);
}

// The failing component is made before the Probe. Its error ends only its own frame step: three
// frames give three errors and three full frame steps of the other.
TEST_F(FailureTest, AFailingComponentDoesNotStopTheOthers) {
  Holder& h = engine().createObject("H").addComponent<Holder>();
  h.which = "object";
  h.where = "frame";
  Probe& after = probe("After");
  frames(3);
  EXPECT_EQ(journal().count("After.frame"), 3);
  EXPECT_EQ(errors().size(), 3u);
  (void)after;
}

// The object starts inactive so that the hook is in place before the created step runs. The step's
// failure is reported once, and enable still follows.
TEST_F(FailureTest, FailingCreatedStepStillEnablesTheObject) {
  GameObject& o = inactiveObject("O");
  Probe& p = o.addComponent<Probe>();
  p.hooks["created"] = [&] { p.target->setName("x"); };
  o.setActive(true);
  EXPECT_TRUE(p.isActiveAndEnabled());
  EXPECT_EQ(journal().all(), "O.created O.enable");
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "Probe on O: target is empty (created ended)");
}

// A reference that is not a field of the component has no name to report, so the error line falls
// back to a general wording.
TEST_F(FailureTest, EmptyLocalReferenceIsNamedGenerically) {
  Probe& p = probe("P");
  p.hooks["frame"] = [&] {
    ObjectRef local;
    local->setName("x");
  };
  frame();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "Probe on P: a reference is empty (frame step ended)");
}

// --- opening addresses ---------------------------------------------------

struct UrlCase {
  const char* url;
  // Whether openUrl accepts the address and hands it to the opener.
  bool opens;
};

class OpenUrl : public FailureTest, public ::testing::WithParamInterface<UrlCase> {};

// An accepted address must arrive unchanged in two places, the opener and the app's own list. A
// refused one reaches neither and leaves one error line.
TEST_P(OpenUrl, OpensOnlyWebAndStoreAddresses) {
  const UrlCase& tc = GetParam();
  std::vector<std::string> opened;
  engine().setUrlOpener([&](const std::string& u) { opened.push_back(u); });
  EXPECT_EQ(engine().openUrl(tc.url), tc.opens);
  if (tc.opens) {
    EXPECT_EQ(opened, (std::vector<std::string>{tc.url}));
    EXPECT_EQ(engine().app().openedUrls, (std::vector<std::string>{tc.url}));
    EXPECT_TRUE(errors().empty());
  } else {
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(engine().app().openedUrls.empty());
    EXPECT_EQ(errors().size(), 1u);
  }
}

// Accepted are http, https and market, each followed by "://", with the scheme in either case.
// Refused are other schemes, a missing or incomplete "://", an empty host, and blanks, control
// characters or backslashes anywhere in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenUrl,
    ::testing::Values(UrlCase{"http://example.com/privacy", true},
                      UrlCase{"https://play.google.com/store/apps/details?id=com.a.b", true},
                      UrlCase{"market://details?id=com.a.b", true},
                      UrlCase{"HTTPS://EXAMPLE.COM", true}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"file:///etc/passwd", false}, UrlCase{"http x", false},
                      UrlCase{"http://a b", false}, UrlCase{"http://a\tb", false},
                      UrlCase{"http://a\nrm -rf", false}, UrlCase{" http://a", false},
                      UrlCase{"", false}, UrlCase{"http:", false}, UrlCase{"ftp://a", false},
                      UrlCase{"mailto:a@b.c", false}, UrlCase{"example.com", false},
                      UrlCase{"httpx://a", false}, UrlCase{"http:x", false},
                      UrlCase{"https:\\\\example.com", false}, UrlCase{"https:/example.com", false},
                      UrlCase{"http:///etc/passwd", false}, UrlCase{"https://", false},
                      UrlCase{"https://?q", false}, UrlCase{"https://a\\b", false},
                      UrlCase{"https://a\x7f", false}, UrlCase{"https://a\x01", false},
                      UrlCase{"market:details?id=x", false}));

// No frame is run, so the single record can only come from the call itself.
TEST_F(FailureTest, OpenedAddressGoesIntoTheTrace) {
  std::vector<nlohmann::json> records;
  engine().setTrace([&](const nlohmann::json& r) { records.push_back(r); });
  engine().openUrl("https://example.com");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["kind"], "open");
  EXPECT_EQ(records[0]["url"], "https://example.com");
}

// The call only raises a flag. Ending the program is left to whoever reads it.
TEST_F(FailureTest, QuitIsARequestForTheFrontEnd) {
  probe("P");
  engine().quit();
  EXPECT_TRUE(engine().app().quitRequested);
  frame();  // the frame still runs in full
  EXPECT_EQ(journal().count("P.frame"), 1);
}

}  // namespace
}  // namespace coretest
