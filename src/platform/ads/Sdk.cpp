/*
 * Simulates an ad network and a full-screen ad player. A call such as load() or show() checks the
 * ad under the core's mutex, writes a trace record and puts its outcome on a heap of closures
 * ordered by due time. Either the SDK's own thread or tick() on the main thread pops each closure
 * and runs it with the mutex released. The closure takes the mutex again to check that the event
 * still applies and to update state, then calls handlers without it, so they can call back in.
 * Stopping the core drops whatever is still on the heap.
 */
#include "platform/ads/Sdk.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ads/SdkCore.h"
#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/threads/Threads.h"

namespace ud::ads {

namespace {

// The running SDK. Ads are made from any thread (a handler on the SDK's
// thread often makes the next one), so this takes a lock.
std::mutex gCurrentMutex;
// Set and cleared together with gCurrentSdk under gCurrentMutex. Shared ownership lets a thread
// that already fetched the core go on using it while the Sdk is being destroyed.
std::shared_ptr<detail::Core> gCurrentCore;
Sdk* gCurrentSdk = nullptr;

// Due times within this of the clock count as due (the frame clock is a sum
// of frame lengths).
constexpr double kDueTolerance = 1e-6;

const char* eventWhat(detail::Event event) {
  switch (event) {
    case detail::Event::Loaded:
      return "loaded";
    case detail::Event::FailedToLoad:
      return "failed";
    case detail::Event::Opening:
      return "opening";
    case detail::Event::Closed:
      return "closed";
    case detail::Event::FailedToShow:
      return "failed_to_show";
    case detail::Event::Reward:
      return "reward";
  }
  return "event";
}

bool isBannerFormat(Format f) {
  return f == Format::Banner || f == Format::Medium;
}

}  // namespace

// --- names ------------------------------------------------------------------

const char* networkModeName(NetworkMode mode) {
  switch (mode) {
    case NetworkMode::Fill:
      return "fill";
    case NetworkMode::NoFill:
      return "nofill";
    case NetworkMode::Slow:
      return "slow";
    case NetworkMode::Flaky:
      return "flaky";
  }
  return "fill";
}

// Compares against networkModeName(), so each spelling is written once. The match is exact: "Fill"
// or an empty string gives nullopt.
std::optional<NetworkMode> parseNetworkMode(std::string_view text) {
  for (NetworkMode m :
       {NetworkMode::Fill, NetworkMode::NoFill, NetworkMode::Slow, NetworkMode::Flaky})
    if (text == networkModeName(m)) return m;
  return std::nullopt;
}

const char* viewerChoiceName(ViewerChoice choice) {
  switch (choice) {
    case ViewerChoice::Watch:
      return "watch";
    case ViewerChoice::Close:
      return "close";
    case ViewerChoice::Fail:
      return "fail";
  }
  return "watch";
}

std::optional<ViewerChoice> parseViewerChoice(std::string_view text) {
  for (ViewerChoice c : {ViewerChoice::Watch, ViewerChoice::Close, ViewerChoice::Fail})
    if (text == viewerChoiceName(c)) return c;
  return std::nullopt;
}

// Example for 1920 x 1080: the short side is 1080, so one dp is 1080 / 540 = 2 pixels. A smart
// banner sees a 540 dp tall screen, takes 50 dp and becomes 1920 x 100 pixels. On 1080 x 1920 the
// height is 960 dp, so it takes 90 dp, or 180 pixels.
ScreenBox bannerScreenRect(const BannerState& banner, Vec2 screen) {
  // The negated test also catches NaN, which a plain "<= 0" would let through. It keeps the
  // division by pxPerDp below away from zero.
  if (!(screen.x > 0.0f && screen.y > 0.0f)) screen = Vec2(1920.0f, 1080.0f);
  const float pxPerDp = std::min(screen.x, screen.y) / 540.0f;
  float w, h;
  if (banner.size.fullWidth) {
    const float screenDp = screen.y / pxPerDp;
    h = (screenDp <= 400.0f ? 32.0f : screenDp <= 720.0f ? 50.0f : 90.0f) * pxPerDp;
    w = screen.x;
  } else {
    w = static_cast<float>(banner.size.width) * pxPerDp;
    h = static_cast<float>(banner.size.height) * pxPerDp;
  }
  switch (banner.position) {
    case AdPosition::Top:
      // Centred: a 300 x 250 dp box on 1920 x 1080 is 600 pixels wide and runs from x = 660 to x =
      // 1260.
      return {(screen.x - w) * 0.5f, 0.0f, (screen.x + w) * 0.5f, h};
    case AdPosition::Bottom:
      return {(screen.x - w) * 0.5f, screen.y - h, (screen.x + w) * 0.5f, screen.y};
    case AdPosition::BottomLeft:
      return {0.0f, screen.y - h, w, screen.y};
    case AdPosition::BottomRight:
      break;
  }
  return {screen.x - w, screen.y - h, screen.x, screen.y};
}

namespace detail {

// Returns its own reference, so the core outlives the call even if the Sdk goes away meanwhile. A
// stopped core ignores what is asked of it.
std::shared_ptr<Core> currentCore() {
  std::lock_guard lock(gCurrentMutex);
  return gCurrentCore;
}

// --- the core ---------------------------------------------------------------

Core::Core(Engine& engine, Sdk::Options options)
    : engine_(engine),
      queue_(engine.mainQueue()),
      mainThread_(std::this_thread::get_id()),
      options_(std::move(options)),
      random_(options_.seed),
      lastTick_(engine.time().unscaledTime) {
  // Without threads the events come on the frame loop, as they do in a
  // deterministic run, by the engine's unscaled clock.
  if constexpr (!kHaveThreads) options_.deterministic = true;
  // Started last, once the options are final and the other members exist, because threadLoop()
  // reads them at once.
  if constexpr (kHaveThreads) thread_ = std::thread([this] { threadLoop(); });
}

Core::~Core() {
  stop();
}

// Safe to repeat: Sdk's destructor calls it, and the core's destructor calls it again and returns
// at the stopped_ check.
void Core::stop() {
  std::vector<Owed> dropped;
  std::vector<std::weak_ptr<AdBase>> banners;
  std::shared_ptr<ShowSession> showing;
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    // Swapped into locals so that their contents are destroyed after the lock is released.
    // Destroying a closure can run the destructors of captured user objects, and the mutex is not
    // recursive.
    dropped.swap(owed_);
    banners.swap(banners_);
    showing.swap(showing_);
  }
  wake_.notify_all();
  // Waits for a handler that is still running. The mutex must be free here, since both that
  // handler and the loop's exit need it.
  if (thread_.joinable()) thread_.join();
  // The dropped events (and the ads they kept alive) go here, off the lock.
}

// In deterministic mode only the main thread reads the engine's clock; other threads get the time
// of the last tick, which the mutex guards. Otherwise the time is seconds since the core was
// built.
double Core::nowLocked() const {
  if (options_.deterministic)
    return std::this_thread::get_id() == mainThread_ ? engine_.time().unscaledTime : lastTick_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// A negative delay counts as zero. The rising order number settles equal due times, so a reward
// owed just before a closed event with the same due time is raised first.
void Core::owe(double delay, std::function<void()> raise) {
  owed_.push_back({nowLocked() + std::max(0.0, delay), ++orders_, std::move(raise)});
  std::push_heap(owed_.begin(), owed_.end(), Later{});
  wake_.notify_one();
}

// Callers hold the mutex, which keeps records in the order of the state changes they describe. Off
// the main thread with neither a sink nor a queue, the record is dropped.
void Core::trace(nlohmann::json r) {
  try {
    if (options_.trace) {
      options_.trace(r);
    } else if (std::this_thread::get_id() == mainThread_) {
      engine_.trace(r);
    } else if (queue_) {
      // The engine's trace belongs to the main thread.
      queue_->post([r = std::move(r)] {
        // Runs later, possibly after this core is gone, so it captures only the record and looks
        // the engine up again.
        if (Engine::exists()) Engine::current().trace(r);
      });
    }
  } catch (...) {
    // A trace sink that fails loses its record, not the SDK.
  }
}

nlohmann::json Core::record(const AdBase& ad, const char* what) const {
  return {{"kind", "ad"},     {"what", what},     {"format", formatName(ad.format_)},
          {"unit", ad.unit_}, {"ad", ad.serial_}, {"extras", nlohmann::json(ad.extras_)}};
}

// Destroying an ad does not search the heap for its events. They stay there until due, and the
// raisers drop them when this check fails.
bool Core::liveLocked(const AdBase& ad) const {
  return !stopped_ && !ad.destroyed_.load();
}

// Every wake goes back to the top and checks everything again, which covers spurious wakes, a
// stop, a mode switch and a new event due before the one being waited for.
void Core::threadLoop() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (options_.deterministic || owed_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const double due = owed_.front().due;
    if (due > nowLocked()) {
      // Sleeps to an absolute time. With the front due at 0.35, an event newly owed for 0.12 wakes
      // the thread through owe(), and the next pass waits for 0.12 instead.
      wake_.wait_until(lock,
                       start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(due)));
      continue;
    }
    // pop_heap moves the earliest entry to the back, where it can be moved out before the vector
    // shrinks.
    std::pop_heap(owed_.begin(), owed_.end(), Later{});
    Owed next = std::move(owed_.back());
    owed_.pop_back();
    // The handler runs unlocked. Holding the mutex here would deadlock as soon as it called load()
    // or show().
    lock.unlock();
    next.raise();
    next.raise = nullptr;  // what it kept alive goes before the lock is taken again
    lock.lock();
  }
}

// Takes one event per pass and looks at the heap again, so an event that a handler owes with no
// delay can still be raised in the same tick.
void Core::tick(double now) {
  for (;;) {
    // Declared outside the locked block, so whatever the closure keeps alive is also released
    // without the lock.
    Owed next;
    {
      std::lock_guard lock(mutex_);
      if (stopped_ || !options_.deterministic) return;
      // Updated even when nothing is due, because delays owed from other threads are counted from
      // it.
      lastTick_ = now;
      if (owed_.empty() || owed_.front().due > now + kDueTolerance) return;
      std::pop_heap(owed_.begin(), owed_.end(), Later{});
      next = std::move(owed_.back());
      owed_.pop_back();
    }
    next.raise();
  }
}

void Core::guarded(const std::string& step, const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    engine_.reportFailure(nullptr, step, std::current_exception());
  }
}

// --- calls --------------------------------------------------------------------

std::uint64_t Core::nextSerial() {
  // Incremented before it is returned, so the first serial is 1 and 0 stays free as BannerState's
  // "no ad" default.
  std::lock_guard lock(mutex_);
  return ++serials_;
}

void Core::announce(const std::shared_ptr<AdBase>& ad) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  nlohmann::json r = record(*ad, "create");
  if (isBannerFormat(ad->format_)) {
    r["size"] = ad->size_.fullWidth
                    ? std::string("smart")
                    : std::to_string(ad->size_.width) + "x" + std::to_string(ad->size_.height);
    r["position"] = positionName(ad->position_);
    // The list holds weak references and does not keep banners alive. Expired ones are cleared
    // here, so the list does not grow with each banner ever made.
    std::erase_if(banners_, [](const std::weak_ptr<AdBase>& w) { return w.expired(); });
    banners_.push_back(ad);
  }
  trace(std::move(r));
}

void Core::load(const std::shared_ptr<AdBase>& ad, const AdRequest& request) {
  std::lock_guard lock(mutex_);
  if (!liveLocked(*ad)) return;
  // Stored before the record is built, so the "load" record and those that follow carry this
  // request's extras.
  ad->extras_ = request.extras();
  nlohmann::json r = record(*ad, "load");
  r["network"] = networkModeName(options_.network);
  trace(std::move(r));

  // The outcome is settled now, by the mode of this moment.
  std::optional<AdError> error;
  int ms = 0;
  switch (options_.network) {
    case NetworkMode::Fill:
      ms = random_.range(200, 501);
      break;
    case NetworkMode::NoFill:
      ms = 300;
      error = AdError{3, "No fill"};
      break;
    case NetworkMode::Slow:
      ms = random_.range(3000, 5001);
      break;
    case NetworkMode::Flaky:
      // Both numbers are drawn whatever the outcome, and in this order. Changing that would shift
      // the random sequence, and a given seed would no longer repeat its earlier runs.
      if (random_.value01() < 0.5f) error = AdError{2, "Network error"};
      ms = random_.range(200, 501);
      break;
  }
  const double latency = ms / 1000.0;
  // The closure owns a reference, so the ad lives until its outcome is raised even if the caller
  // lets go of it.
  owe(latency, [this, ad, error, latency] { raiseLoad(ad, error, latency); });
}

// Nothing is raised from inside this call: even a refusal is owed with zero delay, because the
// mutex is held and handlers must run without it.
void Core::show(const std::shared_ptr<AdBase>& ad, RewardHandler onReward) {
  std::lock_guard lock(mutex_);
  if (!liveLocked(*ad)) return;
  nlohmann::json r = record(*ad, "show");
  auto refuse = [&](const char* why, AdError error) {
    r["refused"] = why;
    trace(std::move(r));
    owe(0, [this, ad, error] { raiseShowFailure(ad, error); });
  };
  if (!ad->loaded_.load()) return refuse("not loaded", {0, "The ad is not ready to be shown"});
  // Refused before loaded_ is cleared, so this ad stays loaded and can be shown once the other one
  // closes.
  if (showing_) return refuse("another ad is showing", {0, "Another full-screen ad is showing"});

  const ViewerChoice choice = options_.viewer;
  r["viewer"] = viewerChoiceName(choice);
  trace(std::move(r));
  ad->loaded_ = false;  // a shown ad is spent
  // The ad is spent, but no session is made, so showing_ stays empty and another ad can be shown
  // right away.
  if (choice == ViewerChoice::Fail) {
    owe(0, [this, ad] { raiseShowFailure(ad, {0, "The ad failed to show"}); });
    return;
  }
  auto s = std::make_shared<ShowSession>();
  s->ad = ad;
  s->onReward = std::move(onReward);
  s->start = nowLocked();
  // Copied into the session, so a later setShowSeconds() does not change an ad already on screen.
  s->duration = options_.showSeconds;
  s->pays = ad->format_ == Format::Rewarded || ad->format_ == Format::RewardedInterstitial;
  showing_ = s;
  owe(0, [this, s] { raiseOpening(s); });
  // With a duration of 1.0, "watch" owes opening at 0, then reward and closed at 1.0 in that
  // order; "close" owes opening at 0 and closed at 0.5.
  if (choice == ViewerChoice::Watch) {
    if (s->pays) owe(s->duration, [this, s] { raiseReward(s); });
    owe(s->duration, [this, s] { raiseClosed(s, true); });
  } else {
    owe(s->duration / 2, [this, s] { raiseClosed(s, false); });
  }
}

void Core::setVisible(AdBase& ad, bool visible) {
  std::lock_guard lock(mutex_);
  if (!liveLocked(ad)) return;
  ad.visible_ = visible;
  trace(record(ad, visible ? "show" : "hide"));
}

void Core::destroy(AdBase& ad) {
  std::lock_guard lock(mutex_);
  if (!liveLocked(ad)) return;
  ad.destroyed_ = true;
  ad.loaded_ = false;
  ad.visible_ = false;
  // Frees the player for another ad at once. The session's remaining events do nothing when they
  // come due, since the ad is no longer live, so no closed event follows.
  if (showing_ && showing_->ad.get() == &ad) showing_.reset();
  trace(record(ad, "destroy"));
}

void Core::initialize(InitCallback done) {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  trace({{"kind", "ad"}, {"what", "initialize"}});
  owe(options_.initSeconds, [this, done = std::move(done)] {
    {
      std::lock_guard workerLock(mutex_);
      // Checked again because stop() can run between the moment the thread takes this closure off
      // the heap and this lock.
      if (stopped_) return;
      trace({{"kind", "ad"}, {"what", "initialized"}});
    }
    if (done) guarded("ads initialize callback", [&] { done(InitializationStatus{}); });
  });
}

// False means the action was not queued and will not run. Once queued it no longer depends on this
// core, so stopping the SDK does not cancel it.
bool Core::post(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  if (stopped_ || !queue_) return false;
  queue_->post([action = std::move(action)] {
    if (Engine::exists())
      Engine::current().guarded(nullptr, "ads main-thread action", action);
    else
      action();
  });
  return true;
}

// --- raisers --------------------------------------------------------------------

void Core::raiseLoad(const std::shared_ptr<AdBase>& ad, std::optional<AdError> error,
                     double latency) {
  {
    std::lock_guard lock(mutex_);
    if (!liveLocked(*ad)) return;
    nlohmann::json r = record(*ad, error ? "failed" : "loaded");
    r["latency"] = latency;
    if (error) {
      r["error"] = error->message;
      r["code"] = error->code;
    } else {
      // Set before the handlers run, so a Loaded handler can call show() directly. A failed load
      // leaves the flag alone: an ad loaded earlier can still be shown.
      ad->loaded_ = true;
    }
    trace(std::move(r));
  }
  if (error)
    ad->raise(Event::FailedToLoad, &*error, nullptr);
  else
    ad->raise(Event::Loaded, nullptr, nullptr);
}

// Leaves showing_ alone. No session was made for this attempt, and if it was refused because
// another ad is showing, that ad's session must go on.
void Core::raiseShowFailure(const std::shared_ptr<AdBase>& ad, AdError error) {
  {
    std::lock_guard lock(mutex_);
    if (!liveLocked(*ad)) return;
    nlohmann::json r = record(*ad, "failed_to_show");
    r["error"] = error.message;
    r["code"] = error.code;
    trace(std::move(r));
  }
  ad->raise(Event::FailedToShow, &error, nullptr);
}

void Core::raiseOpening(const std::shared_ptr<ShowSession>& s) {
  {
    std::lock_guard lock(mutex_);
    if (!liveLocked(*s->ad) || s->closed) return;
    s->opened = true;
    trace(record(*s->ad, "opening"));
  }
  s->ad->raise(Event::Opening, nullptr, nullptr);
}

void Core::raiseReward(const std::shared_ptr<ShowSession>& s) {
  Reward reward;
  {
    std::lock_guard lock(mutex_);
    // closeRequested matters when the button is pressed just as the ad ends. The reward entry is
    // then already ahead of the button's closed entry on the heap, and only this check stops it
    // from paying.
    if (!liveLocked(*s->ad) || s->closed || s->closeRequested || s->paid) return;
    s->paid = true;
    reward = options_.reward;
    nlohmann::json r = record(*s->ad, "reward");
    r["type"] = reward.type;
    r["amount"] = reward.amount;
    trace(std::move(r));
  }
  // The callback given to show() runs before the ad's own Reward event. Both use the local copy of
  // the reward, as the options may only be read under the lock.
  if (s->onReward)
    guarded(std::string("ads ") + formatName(s->ad->format_) + " reward callback",
            [&] { s->onReward(reward); });
  s->ad->raise(Event::Reward, nullptr, &reward);
}

// A session can have two closed entries, one from show() and one from the close button. The first
// to run sets s->closed, and the second returns without a second event.
void Core::raiseClosed(const std::shared_ptr<ShowSession>& s, bool atEnd) {
  {
    std::lock_guard lock(mutex_);
    if (s->closed) return;
    s->closed = true;
    // Compared with s because the player may have moved on: if ad A was destroyed mid-show and ad
    // B started, A's late entry must not clear B's session. Clearing before the handlers run lets
    // a Closed handler show the next ad.
    if (showing_ == s) showing_.reset();
    if (!liveLocked(*s->ad)) return;
    nlohmann::json r = record(*s->ad, "closed");
    // The entry from show() may run first even after the button was pressed, so atEnd alone does
    // not prove that the ad was watched through.
    r["watched"] = atEnd && !s->closeRequested;
    trace(std::move(r));
  }
  s->ad->raise(Event::Closed, nullptr, nullptr);
}

// Visibility is not checked, so a banner hidden between opening and closed still gets its closed
// event; a destroyed one does not.
void Core::raiseBanner(const std::shared_ptr<AdBase>& ad, Event event) {
  {
    std::lock_guard lock(mutex_);
    if (!liveLocked(*ad)) return;
    trace(record(*ad, eventWhat(event)));
  }
  ad->raise(event, nullptr, nullptr);
}

// --- settings and front end -------------------------------------------------------

void Core::setNetworkMode(NetworkMode mode) {
  std::lock_guard lock(mutex_);
  options_.network = mode;
}

NetworkMode Core::networkMode() const {
  std::lock_guard lock(mutex_);
  return options_.network;
}

void Core::setViewerChoice(ViewerChoice choice) {
  std::lock_guard lock(mutex_);
  options_.viewer = choice;
}

ViewerChoice Core::viewerChoice() const {
  std::lock_guard lock(mutex_);
  return options_.viewer;
}

void Core::setDeterministic(bool on) {
  std::lock_guard lock(mutex_);
  if (!kHaveThreads) on = true;  // no thread to raise events on
  if (stopped_ || options_.deterministic == on) return;
  // nowLocked() follows the mode, so reading it on both sides of the switch gives the offset
  // between the clocks. With 40.0 before and 12.0 after, an event due at 41.5 moves to 13.5 and
  // still has 1.5 seconds left.
  const double before = nowLocked();
  options_.deterministic = on;
  const double after = nowLocked();
  // Same time left on the new clock; a uniform shift keeps the heap's order.
  for (Owed& o : owed_) o.due += after - before;
  if (showing_) showing_->start += after - before;
  lastTick_ = after;
  // The thread may be asleep until a due time on the old clock, or with no time limit, and must
  // look at the mode and the heap again.
  wake_.notify_all();
}

bool Core::deterministic() const {
  std::lock_guard lock(mutex_);
  return options_.deterministic;
}

void Core::setShowSeconds(double seconds) {
  std::lock_guard lock(mutex_);
  options_.showSeconds = std::max(0.0, seconds);
}

// Banners that are not loaded yet are included with loaded = false; hidden and destroyed ones are
// left out.
std::vector<BannerState> Core::banners() const {
  std::lock_guard lock(mutex_);
  std::vector<BannerState> out;
  for (const auto& w : banners_) {
    auto ad = w.lock();
    if (!ad || !ad->visible_ || ad->destroyed_.load()) continue;
    out.push_back(
        {ad->serial_, ad->format_, ad->unit_, ad->size_, ad->position_, ad->loaded_.load()});
  }
  return out;
}

std::optional<FullScreenState> Core::fullScreen() const {
  std::lock_guard lock(mutex_);
  if (stopped_ || !showing_) return std::nullopt;
  const ShowSession& s = *showing_;
  FullScreenState out;
  out.ad = s.ad->serial_;
  out.format = s.ad->format_;
  out.unit = s.ad->unit_;
  out.duration = s.duration;
  // Started at 5.0 for 1.0 second, the ad has 0.75 left at 5.25. The clamp covers the gap between
  // the end time and the moment the closed event is raised.
  out.remaining = std::max(0.0, s.start + s.duration - nowLocked());
  out.rewarded = s.pays;
  out.opened = s.opened;
  return out;
}

// Only marks the session and owes the closed event; raiseClosed() ends it. Until then fullScreen()
// still reports the ad, and a second press returns false.
bool Core::closeFullScreen() {
  std::lock_guard lock(mutex_);
  if (stopped_ || !showing_ || showing_->closed || showing_->closeRequested) return false;
  std::shared_ptr<ShowSession> s = showing_;
  s->closeRequested = true;  // a reward not yet paid is never paid
  trace(record(*s->ad, "close"));
  owe(0, [this, s] { raiseClosed(s, false); });
  return true;
}

// The serial must belong to a banner: full-screen ads are not in banners_, so theirs give false.
bool Core::clickBanner(std::uint64_t serial) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  for (const auto& w : banners_) {
    auto ad = w.lock();
    if (!ad || ad->serial_ != serial) continue;
    if (!ad->visible_ || !ad->loaded_.load() || ad->destroyed_.load()) return false;
    trace(record(*ad, "click"));
    owe(0, [this, ad] { raiseBanner(ad, Event::Opening); });
    owe(options_.showSeconds / 2, [this, ad] { raiseBanner(ad, Event::Closed); });
    return true;
  }
  return false;
}

// Counts events of destroyed ads until they come due, but not the one being raised, which has
// already left the heap.
std::size_t Core::pending() const {
  std::lock_guard lock(mutex_);
  return owed_.size();
}

}  // namespace detail

// --- the SDK ------------------------------------------------------------------

Sdk::Sdk(Engine& engine) : Sdk(engine, Options{}) {}

Sdk::Sdk(Engine& engine, Options options) : engine_(engine) {
  std::lock_guard lock(gCurrentMutex);
  // Thrown before the core is built, so a refused second SDK starts no thread. The lock is held
  // from this check to the assignments, so two constructors cannot both pass it.
  if (gCurrentSdk) throw std::logic_error("only one ads SDK may run at a time");
  core_ = std::make_shared<detail::Core>(engine, std::move(options));
  gCurrentCore = core_;
  gCurrentSdk = this;
  engine_.addSystem(this);
}

Sdk::~Sdk() {
  // Stopped first: a handler still running may make an ad, which then
  // belongs to the stopped SDK and stays silent.
  core_->stop();
  {
    // Taken only after stop() has joined the thread. A handler may be waiting for this mutex in
    // currentCore(), and holding it during the join would deadlock.
    std::lock_guard lock(gCurrentMutex);
    if (gCurrentSdk == this) {
      gCurrentSdk = nullptr;
      gCurrentCore.reset();
    }
  }
  engine_.removeSystem(this);
}

Sdk* Sdk::current() {
  std::lock_guard lock(gCurrentMutex);
  return gCurrentSdk;
}

// This and the other forwarding methods take no lock of their own: core_ is set once in the
// constructor, and the core does the locking.
void Sdk::setNetworkMode(NetworkMode mode) {
  core_->setNetworkMode(mode);
}
NetworkMode Sdk::networkMode() const {
  return core_->networkMode();
}
void Sdk::setViewerChoice(ViewerChoice choice) {
  core_->setViewerChoice(choice);
}
ViewerChoice Sdk::viewerChoice() const {
  return core_->viewerChoice();
}
void Sdk::setDeterministic(bool on) {
  core_->setDeterministic(on);
}
bool Sdk::deterministic() const {
  return core_->deterministic();
}
void Sdk::setShowSeconds(double seconds) {
  core_->setShowSeconds(seconds);
}
void Sdk::tick(double now) {
  core_->tick(now);
}
std::vector<BannerState> Sdk::banners() const {
  return core_->banners();
}
std::optional<FullScreenState> Sdk::fullScreen() const {
  return core_->fullScreen();
}
bool Sdk::closeFullScreen() {
  return core_->closeFullScreen();
}
bool Sdk::clickBanner(std::uint64_t ad) {
  return core_->clickBanner(ad);
}
std::size_t Sdk::pending() const {
  return core_->pending();
}
// The engine's per-frame entry into tick(), which returns at once when the SDK's own thread raises
// the events.
void Sdk::input(Engine& engine) {
  core_->tick(engine.time().unscaledTime);
}

}  // namespace ud::ads
