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
  r.stretch = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "margins " << c.margins.x << "," << c.margins.y << ","
                                    << c.margins.z << "," << c.margins.w);
    r.margins = c.margins;
    expectRect(canvasRectOf(fill), c.center, c.size);
  }
}

TEST_F(Layout, CanvasSpansTheScreenWhateverItsTransform) {
  canvas_->setLocalPosition({500, 500, 0});
  canvas_->setLocalScale({3, 3, 3});
  GameObject& cover = widget("Cover", {0, 0}, {1, 1});
  cover.getComponent<Rect>()->stretch = true;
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
      if (std::string why = check(c); !why.empty()) return why;
    return std::string();
  };
  GameObject& o = widget("W", {0, 0}, {10, 10});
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
