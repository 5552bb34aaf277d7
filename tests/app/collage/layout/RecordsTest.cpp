/*
 * Checks that freshly constructed collage records start empty: a photo rect at the origin with
 * zero size, insets, angle and corner and no mask, and a frame and a paper with type -1 and
 * nothing to draw.
 */
#include <gtest/gtest.h>

#include "app/collage/ShufflePhotoFrame.h"
#include "app/collage/ShufflePhotoRect.h"
#include "app/collage/ShuffleStylePaper.h"

TEST(CollageRecords, NewRecordsHoldTheirDefaults) {
  ShufflePhotoRect rect;
  EXPECT_EQ(rect.center(), kit::Point{});
  EXPECT_EQ(rect.size(), kit::Size{});
  EXPECT_EQ(rect.insets(), kit::EdgeInsets{});
  EXPECT_EQ(rect.angel(), 0.f);
  EXPECT_EQ(rect.corner(), 0.f);
  EXPECT_FALSE(rect.maskpath());

  ShufflePhotoFrame frame;
  EXPECT_EQ(frame.frame_tyle(), -1);
  EXPECT_EQ(frame.frameName(), "");
  EXPECT_FALSE(frame.frame_color());

  ShuffleStylePaper paper;
  EXPECT_EQ(paper.paper_tyle(), -1);
  EXPECT_EQ(paper.resultsize(), kit::Size{});
  EXPECT_EQ(paper.paper_filterId(), 0);
  EXPECT_FALSE(paper.paper_color());
  EXPECT_TRUE(paper.paper_image().isEmpty());
}
