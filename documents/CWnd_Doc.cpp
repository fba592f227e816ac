/*
 * Describes the document module to the shared window and frame code: names, templates, tree nodes
 * and three pages, with no web page. MakeTable runs on the first call of Table(), and the one
 * object it fills serves later calls.
 */
#include "CWnd_Doc.h"

#include "DocWindowTemplates.h"
#include "Doc_Audit.h"
#include "Doc_Browse.h"
#include "Doc_Struct.h"

namespace CWnd_Doc {

namespace {

using Page = ModuleTable::Page;

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "CWnd_Doc";
    t.windowClass = "CWnd_Doc";
    t.frameClass = "CWnd_Doc_Frame";
    t.title = "文档中心";
    t.windowTemplate = &DocWindowTemplates::kWindow;
    t.frameTemplate = &DocWindowTemplates::kFrame;
    t.treeRoot = 21024;
    t.defaultNode = Doc_Browse::kFunctionId;
    t.webPageName = nullptr;
    t.minPageWidth = 800;
    // Set here because this module departs from the SMS module, which leaves both flags at
    // ModuleTable's defaults.
    t.wheelScrolls = false;
    t.handlesReplies = false;
    t.pages = {
        Page::Of<Doc_Browse>(1, {Doc_Browse::kFunctionId}),
        Page::Of<Doc_Struct>(2, {Doc_Struct::kFunctionId}),
        Page::Of<Doc_Audit>(3, {Doc_Audit::kFunctionId}),
    };
    return t;
}

}  // namespace

const ModuleTable& Table() {
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_Doc
