// The start-up benchmark's reference: the least a Qt Widgets program does to show a dialog
// with two edits and two buttons.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Ostrellan"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit(&dialog));
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(password);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    layout->addWidget(new QPushButton(QStringLiteral("Close"), &dialog));
    return dialog.exec();
}
