#pragma once
// The skin's pictograms, drawn as vectors. Launcher glyphs are designed on a 32-pixel grid,
// tool and chat glyphs on a 14-pixel grid, list and tree icons on a 16-pixel grid; each is
// drawn into the square given (its top-left corner and side).
#include <QPainter>
#include <QPointF>

class SkinGlyphs {
public:
    enum class Large { Customer, Charge, Connect, Repair, Bill, Staff, Sms, Password, Exit, Documents };
    enum class Tool { BatchEdit, NewBusiness, MaterialKind, MaterialSpec, Constructor, Surveyor, Find,
                      Send, Emotion, Setup, Speaker };
    enum class Small { FolderClosed, FolderOpen, Page, PageActive, Module, Function, Person, House,
                       Invoice, Meter, Drop, Wrench, Document, Approved, Warning };

    static void DrawLarge(QPainter& p, Large g, QPointF topLeft, double side = 32);
    static void DrawTool(QPainter& p, Tool g, QPointF topLeft, double side = 14);
    static void DrawSmall(QPainter& p, Small g, QPointF topLeft, double side = 16);

    // The water-drop emblem of the product (login, brand, application icon).
    static void DrawEmblem(QPainter& p, QPointF topLeft, double side);
};
