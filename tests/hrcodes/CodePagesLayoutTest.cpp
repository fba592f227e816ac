// Where the code-table pages put their controls: edits, check boxes and save buttons on the left
// of each list, each where the page's template places it, and nothing cut or covered.
#include "CodeTableFixture.h"
#include "LayoutCheck.h"

#include <QRect>
#include <QWidget>

using namespace codes_test;

namespace {

// A control's rectangle in dialog units; a list is stretched to the page's width, so only its
// left and top edges are fixed.
struct PlacedControl {
    int id;
    int x, y, cx, cy;
    bool stretched = false;
};

QRect PlacedPixels(const Dialog& page, const PlacedControl& c) {
    Rect r{c.x, c.y, c.x + c.cx, c.y + c.cy};
    page.MapDialogRect(&r);
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QRect PlacedGeometry(Wnd& page, int id) {
    Wnd* control = page.GetDlgItem(id);
    return control && control->GetWidget() ? control->GetWidget()->geometry() : QRect();
}

// Each band of the page: its list, and the controls that must stay left of it.
struct CodeBand {
    int list;
    int listX, listY;
    std::vector<int> leftOfList;
};

}  // namespace

TEST_F(CodeTableTest, TheAddressAndStatusPagePlacesEveryVisibleControlAsItsTemplateDoes) {
    auto* page = ShowPage<RSDA_BaseCodes2>(RSDA_BaseCodes2::kFunctionId);
    ASSERT_NE(page, nullptr);
    const PlacedControl placed[] = {
        {1046, 149, 105, 65, 12},  {1058, 149, 123, 89, 12},  {1021, 149, 140, 103, 12}, {1113, 77, 161, 40, 10},
        {1125, 127, 161, 56, 10},  {1006, 198, 159, 55, 14},  {1048, 261, 85, 206, 93, true},
        {1026, 149, 206, 65, 12},  {1030, 149, 225, 89, 12},  {1028, 149, 243, 65, 12},  {1029, 149, 260, 103, 12},
        {1062, 82, 279, 56, 10},   {1118, 98, 295, 40, 10},   {1007, 150, 291, 50, 14},  {1073, 261, 189, 206, 116, true},
        {1057, 149, 338, 65, 12},  {1060, 149, 355, 89, 12},  {1061, 149, 373, 103, 12}, {1120, 92, 390, 40, 10},
        {1008, 150, 392, 50, 14},  {1081, 261, 318, 206, 93, true},
        {1063, 149, 441, 65, 12},  {1093, 149, 459, 89, 12},  {1094, 149, 478, 103, 12}, {1126, 99, 499, 40, 10},
        {1009, 157, 499, 50, 14},  {1082, 261, 424, 206, 93, true},
    };
    for (const PlacedControl& c : placed) {
        SCOPED_TRACE(c.id);
        const QRect want = PlacedPixels(*page, c);
        const QRect got = PlacedGeometry(*page, c.id);
        EXPECT_FALSE(page->GetDlgItem(c.id)->GetWidget()->isHidden());
        EXPECT_EQ(got.topLeft(), want.topLeft());
        if (!c.stretched) {
            // Sizes are rounded on their own, not from the rounded edges.
            EXPECT_NEAR(got.width(), want.width(), 1);
            EXPECT_NEAR(got.height(), want.height(), 1);
        }
    }
    // The reward flag stands above the valid flag of its band.
    EXPECT_LE(PlacedGeometry(*page, 1062).bottom(), PlacedGeometry(*page, 1118).top());
    for (const layout::Fault& fault : layout::Check(*page, page->GetTemplateId(), "基本设置2")) {
        ADD_FAILURE() << fault.Describe().toStdString();
    }
}

TEST_F(CodeTableTest, EditsCheckBoxesAndSaveButtonsStandLeftOfTheirListsAndShowWhole) {
    const struct {
        int node;
        std::vector<CodeBand> bands;
    } pages[] = {
        {RSDA_BaseCodes1::kFunctionId,
         {{1010, 234, 76, {1001, 1002, 1015, 1022, 1003}},
          {1014, 234, 166, {1016, 1017, 1018, 1059, 1004}},
          {1011, 234, 261, {1019, 1020, 1023, 1064, 1005}},
          {1048, 234, 358, {1046, 1058, 1021, 1113, 1006}},
          {1073, 234, 450, {1026, 1030, 1028, 1062, 1007}},
          {1081, 233, 545, {1029, 1057, 1060, 1118, 1008}}}},
        {RSDA_PositionSet::kFunctionId, {{1010, 245, 93, {1001, 1020, 1002, 1015, 1022, 1003}}}},
    };
    ASSERT_NE(OpenModule(), nullptr);
    for (const auto& p : pages) {
        SCOPED_TRACE(p.node);
        Navigate(p.node);
        ModulePage* page = Module()->Frame().PageForFunction(p.node);
        ASSERT_NE(page, nullptr);
        for (const CodeBand& band : p.bands) {
            SCOPED_TRACE(band.list);
            const QRect list = PlacedGeometry(*page, band.list);
            EXPECT_EQ(list.topLeft(), PlacedPixels(*page, {band.list, band.listX, band.listY, 1, 1}).topLeft());
            for (int id : band.leftOfList) {
                SCOPED_TRACE(id);
                EXPECT_LT(PlacedGeometry(*page, id).right(), list.left());
            }
        }
        for (const layout::Fault& fault : layout::Check(*page, page->GetTemplateId(), QString::number(p.node))) {
            ADD_FAILURE() << fault.Describe().toStdString();
        }
    }
}
