#include <gtest/gtest.h>

#include "WidgetFixture.h"

namespace widgets_test {
namespace {

void expectRect(const std::optional<CanvasRect>& r, Vec2 center, Vec2 size) {
  ASSERT_TRUE(r.has_value());
  EXPECT_FLOAT_EQ(r->center.x, center.x);
  EXPECT_FLOAT_EQ(r->center.y, center.y);
  EXPECT_FLOAT_EQ(r->size.x, size.x);
  EXPECT_FLOAT_EQ(r->size.y, size.y);
}

using Layout = WidgetTest;

TEST_F(Layout, ChildSitsRelativeToParentCentreAndScalesWithItsAncestors) {
  GameObject& panel = widget("Panel", {200, 100}, {800, 400});
  GameObject& child = widget("Child", {100, -50}, {50, 20}, &panel);
  expectRect(canvasRectOf(child), {300, 50}, {50, 20});

  // A panel scaled by half halves its children's offsets and sizes.
  panel.setLocalScale(Vec3(0.5f));
  expectRect(canvasRectOf(panel), {200, 100}, {400, 200});
  expectRect(canvasRectOf(child), {250, 75}, {25, 10});

  // Scaled to 0 (closed): no area, so nothing inside takes a pointer.
  panel.setLocalScale(Vec3(0.0f));
  EXPECT_FALSE(canvasRectOf(child)->contains({200, 100}));
}

TEST_F(Layout, ObjectWithoutRectPassesItsParentsRectOnMovedByItsTransform) {
  GameObject& panel = widget("Panel", {0, 0}, {800, 400});
  GameObject& group = engine_.createObject("Group", &panel);
  group.setLocalPosition({100, 0, 0});
  group.setLocalScale({2, 2, 1});
  GameObject& child = widget("Child", {10, 10}, {30, 30}, &group);
  EXPECT_FALSE(canvasRectOf(group).has_value());
  expectRect(canvasRectOf(child), {120, 20}, {60, 60});
}

TEST_F(Layout, StretchFillsTheParentInsetByMargins) {
  struct Case {
    Vec4 margins;  // left, bottom, right, top
    Vec2 center, size;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {100, 0}, {600, 300}},
      {{50, 0, 0, 0}, {125, 0}, {550, 300}},
      {{10, 20, 30, 40}, {90, -10}, {560, 240}},
      {{400, 0, 400, 0}, {100, 0}, {0, 300}},  // margins wider than the parent: no width
  };
  GameObject& panel = widget("Panel", {100, 0}, {600, 300});
  GameObject& fill = widget("Fill", {0, 0}, {1, 1}, &panel);
  Rect& r = *fill.getComponent<Rect>();
  r.stretchOver();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "margins " << c.margins.x << "," << c.margins.y << ","
                                    << c.margins.z << "," << c.margins.w);
    r.margins = c.margins;
    expectRect(canvasRectOf(fill), c.center, c.size);
  }
}

// A 200 x 100 rect in a 600 x 300 panel centred at (100, 0): its rect for
// each anchor setting, pivot, position and own scale.
TEST_F(Layout, AnchorsPinOrStretchTheRectInItsParent) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, scale;
    Vec4 margins;
    Vec2 center, size;
  };
  const Vec2 mid(0.5f), one(1.0f), none(0.0f);
  const Case cases[] = {
      {"centre, the default", mid, mid, mid, none, one, {}, {100, 0}, {200, 100}},
      {"top-left corner, pivot in the corner",
       {0, 1},
       {0, 1},
       {0, 1},
       none,
       one,
       {},
       {-100, 100},
       {200, 100}},
      {"bottom-right corner, inset by the position",
       {1, 0},
       {1, 0},
       {1, 0},
       {-20, 10},
       one,
       {},
       {280, -90},
       {200, 100}},
      {"top edge, centre pivot: half sticks out",
       {0.5f, 1},
       {0.5f, 1},
       mid,
       none,
       one,
       {},
       {100, 150},
       {200, 100}},
      {"right edge scaled by half around its pivot",
       {1, 0.5f},
       {1, 0.5f},
       {1, 0.5f},
       none,
       {0.5f, 0.5f},
       {},
       {350, 0},
       {100, 50}},
      {"stretched across, pinned to the bottom",
       {0, 0},
       {1, 0},
       {0.5f, 0},
       {0, 20},
       one,
       {30, 0, 10, 0},
       {110, -80},
       {560, 100}},
      {"left half, full height", {0, 0}, {0.5f, 1}, mid, none, one, {}, {-50, 0}, {300, 300}},
  };
  GameObject& panel = widget("Panel", {100, 0}, {600, 300});
  GameObject& child = widget("Child", {0, 0}, {200, 100}, &panel);
  Rect& r = *child.getComponent<Rect>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.margins = c.margins;
    child.setLocalPosition({c.position.x, c.position.y, 0});
    child.setLocalScale({c.scale.x, c.scale.y, 1});
    expectRect(canvasRectOf(child), c.center, c.size);
  }
}

// The screen's unsafe strips (a notch, the top banner) move what is pinned
// to an edge, and only that: centred and stretched rects keep their place.
TEST_F(Layout, RectsPinnedToAnEdgeKeepClearOfTheUnsafeStrips) {
  const CanvasArea canvas({1920, 1080}, {80, 0, 0, 100});  // left, bottom, right, top
  struct Case {
    const char* what;
    Vec2 anchor, pivot;
    Vec2 center;
  };
  const Case cases[] = {
      {"top-left corner", {0, 1}, {0, 1}, {-880 + 50, 440 - 50}},
      {"top edge", {0.5f, 1}, {0.5f, 1}, {0, 390}},
      {"bottom-right corner", {1, 0}, {1, 0}, {910, -490}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}},
  };
  GameObject& w = widget("W", {0, 0}, {100, 100});
  Rect& r = *w.getComponent<Rect>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r.pinTo(c.anchor);
    r.pivot = c.pivot;
    expectRect(canvasRectOf(w, canvas), c.center, {100, 100});
  }
  // A backdrop stretched over the canvas still covers all of it, and a
  // corner button inside it sits in the clear corner.
  GameObject& back = widget("Back", {0, 0}, {0, 0});
  back.getComponent<Rect>()->stretchOver();
  GameObject& corner = widget("Corner", {0, 0}, {100, 100}, &back);
  corner.getComponent<Rect>()->pinTo({0, 1});
  corner.getComponent<Rect>()->pivot = {0, 1};
  expectRect(canvasRectOf(back, canvas), {0, 0}, {1920, 1080});
  expectRect(canvasRectOf(corner, canvas), {-830, 390}, {100, 100});
}

TEST_F(Layout, CanvasSpansTheScreenWhateverItsTransform) {
  canvas_->setLocalPosition({500, 500, 0});
  canvas_->setLocalScale({3, 3, 3});
  GameObject& cover = widget("Cover", {0, 0}, {1, 1});
  cover.getComponent<Rect>()->stretchOver();
  expectRect(canvasRectOf(*canvas_), {0, 0}, {1920, 1080});
  expectRect(canvasRectOf(cover), {0, 0}, {1920, 1080});
  // On a wider screen the canvas stays 1080 tall and grows wider.
  expectRect(canvasRectOf(cover, canvasSizeFor({2560, 1080})), {0, 0}, {2560, 1080});
  // A root widget without a canvas sits in the canvas too.
  GameObject& loose = engine_.createObject("Loose");
  loose.setLocalPosition({-300, 200, 0});
  loose.addComponent<Rect>().size = {10, 10};
  expectRect(canvasRectOf(loose), {-300, 200}, {10, 10});
}

TEST_F(Layout, ScreenConversionScalesByHeightAroundTheCentre) {
  struct Case {
    Vec2 screen, pixel, canvas;
  };
  const Case cases[] = {
      {{1920, 1080}, {0, 0}, {-960, 540}},
      {{1280, 720}, {640, 360}, {0, 0}},
      {{1280, 720}, {1280, 720}, {960, -540}},
      {{2560, 1080}, {0, 1080}, {-1280, -540}},  // wide screen: wider canvas
      {{0, 0}, {960, 540}, {0, 0}},              // no screen yet: the reference
  };
  for (const Case& c : cases) {
    Vec2 got = screenToCanvas(c.pixel, c.screen);
    EXPECT_FLOAT_EQ(got.x, c.canvas.x);
    EXPECT_FLOAT_EQ(got.y, c.canvas.y);
    Vec2 back = canvasToScreen(got, c.screen);
    EXPECT_FLOAT_EQ(back.x, c.pixel.x);
    EXPECT_FLOAT_EQ(back.y, c.pixel.y);
  }
  system_.setScreenSize({1280, 720});
  EXPECT_FLOAT_EQ(system_.canvasSize().x, 1920.0f);
  EXPECT_FLOAT_EQ(canvasScale({1280, 720}), 720.0f / 1080.0f);
}

TEST_F(Layout, CanvasFitsTheReferenceByItsScaleMode) {
  struct Case {
    Vec2 screen;
    CanvasFit fit;
    Vec2 canvas;
  };
  const CanvasFit height{}, width{ScaleMode::MatchWidthOrHeight, 0.0f},
      blend{ScaleMode::MatchWidthOrHeight, 0.5f}, expand{ScaleMode::Expand};
  const Case cases[] = {
      {{1280, 720}, height, {1920, 1080}},
      {{1024, 768}, height, {1440, 1080}},
      {{1024, 768}, width, {1920, 1440}},
      {{2560, 1080}, width, {1920, 810}},
      {{1024, 768}, expand, {1920, 1440}},
      {{2560, 1080}, expand, {2560, 1080}},
      {{1280, 800}, expand, {1920, 1200}},
      {{1080, 2400}, expand, {1920, 4266.6667f}},
      {{1600, 1200}, blend, {1662.7687f, 1247.0765f}},  // the scales' geometric mean
      {{0, 0}, expand, {1920, 1080}},                   // no screen yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << " x " << c.screen.y << " mode "
                                    << static_cast<int>(c.fit.mode) << " match " << c.fit.match);
    const Vec2 got = canvasSizeFor(c.screen, c.fit);
    EXPECT_NEAR(got.x, c.canvas.x, 0.01f);
    EXPECT_NEAR(got.y, c.canvas.y, 0.01f);
    // The screen's corners are the canvas's corners.
    const Vec2 corner = screenToCanvas({0, 0}, c.screen, c.fit);
    EXPECT_NEAR(corner.x, -got.x / 2, 0.01f);
    EXPECT_NEAR(corner.y, got.y / 2, 0.01f);
  }
}

// The scene's first live canvas sets the scale, and the top banner's height
// joins the screen's safe insets.
TEST_F(Layout, WidgetSystemLaysOutWithTheScenesCanvasAndTheBanner) {
  system_.attach(&engine_);
  system_.setScreenSize({1024, 768});
  EXPECT_FLOAT_EQ(system_.canvasSize().x, 1440.0f);
  canvas_->getComponent<Canvas>()->scaleMode = ScaleMode::Expand;
  EXPECT_FLOAT_EQ(system_.canvasSize().y, 1440.0f);
  system_.setSafeInsets({32, 16, 0, 8});  // left, top, right, bottom in pixels
  system_.topBannerHeight = [](Vec2 screen) { return screen.y / 10; };
  const CanvasArea a = system_.canvasArea();
  const float k = 1024.0f / 1920.0f;  // pixels per canvas unit
  EXPECT_FLOAT_EQ(a.insets.x, 32 / k);
  EXPECT_FLOAT_EQ(a.insets.y, 8 / k);
  EXPECT_FLOAT_EQ(a.insets.z, 0);
  EXPECT_FLOAT_EQ(a.insets.w, 76.8f / k);  // the banner is taller than the notch
  system_.attach(nullptr);
}

// The walk covers the live canvases and what they hold, outermost canvases
// in scene order whatever order they went live in; a rect in the 3D world
// and a switched-off canvas's widgets are not laid out.
TEST_F(Layout, TheWalkVisitsCanvasesInSceneOrderAndNothingElse) {
  GameObject& a = widget("A", {0, 0}, {100, 100});
  GameObject& inner = engine_.createObject("Inner", &a);
  inner.addComponent<Canvas>();
  widget("B", {0, 0}, {10, 10}, &inner);
  GameObject& world = engine_.createObject("World");
  widget("Sign", {0, 0}, {10, 10}, &world);
  GameObject& hud = engine_.createObject("Hud", &world);
  hud.addComponent<Canvas>();
  widget("Gauge", {0, 0}, {10, 10}, &hud);
  GameObject& off = engine_.createObject("Off");
  off.addComponent<Canvas>().setEnabled(false);
  widget("Hidden", {0, 0}, {10, 10}, &off);
  // The first canvas goes live again last.
  canvas_->getComponent<Canvas>()->setEnabled(false);
  canvas_->getComponent<Canvas>()->setEnabled(true);

  std::vector<std::string> visited;
  forEachLaidOut(engine_, {},
                 [&](GameObject& o, const CanvasRect&) { visited.push_back(o.path()); });
  EXPECT_EQ(visited,
            (std::vector<std::string>{"Canvas", "Canvas/A", "Canvas/A/Inner", "Canvas/A/Inner/B",
                                      "World/Hud", "World/Hud/Gauge"}));
}

TEST_F(Layout, WidgetCenterIsNulloptWithoutRectOrWhenHidden) {
  GameObject& b = widget("B", {30, 40}, {10, 10});
  ASSERT_TRUE(widgetCenter(b).has_value());
  EXPECT_FLOAT_EQ(widgetCenter(b)->x, 30.0f);
  EXPECT_FALSE(widgetCenter(engine_.createObject("Plain", canvas_)).has_value());
  canvas_->setActive(false);
  EXPECT_FALSE(widgetCenter(b).has_value());
}

TEST_F(Layout, LoadChecksRefuseBadDesignerData) {
  auto problem = [](const Component& c) {
    for (const auto& check : c.classInfo().checks)
      if (Status checked = check(c); !checked) return checked.error().what;
    return std::string();
  };
  GameObject& o = widget("W", {0, 0}, {10, 10});
  Rect& rect = *o.getComponent<Rect>();
  EXPECT_EQ(problem(rect), "");
  rect.anchorMin = {0.6f, 0.0f};
  EXPECT_EQ(problem(rect), "anchors along x must satisfy 0 <= anchorMin <= anchorMax <= 1");
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.5f};
  EXPECT_EQ(problem(rect), "anchors along y must satisfy 0 <= anchorMin <= anchorMax <= 1");
  rect.anchorMax = {0.5f, 0.5f};
  Canvas& canvas = *canvas_->getComponent<Canvas>();
  canvas.matchWidthOrHeight = 2.0f;
  EXPECT_EQ(problem(canvas), "matchWidthOrHeight must be within 0..1");
  canvas.matchWidthOrHeight = 1.0f;
  Image& image = o.addComponent<Image>();
  image.fillMethod = FillMethod::Radial360;
  image.fillOrigin = 3;
  EXPECT_EQ(problem(image), "");
  image.fillMethod = FillMethod::Horizontal;
  EXPECT_NE(problem(image).find("fillOrigin 3 is out of range 0..1"), std::string::npos);

  Slider& s = widget("S", {0, 0}, {10, 10}).addComponent<Slider>();
  s.setMinValue(2.0f);
  EXPECT_EQ(problem(s), "minValue is above maxValue");
  s.setMinValue(0.0f);
  s.handle = ObjectRef(&o);
  EXPECT_NE(problem(s).find("must be a child of the slider"), std::string::npos);
}

}  // namespace
}  // namespace widgets_test
