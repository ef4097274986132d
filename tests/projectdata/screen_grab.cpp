// Writes a picture of the whole screen of $DISPLAY (to look at a running program).
#include <QApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? argv[1] : "/tmp/screen.png";
    return QGuiApplication::primaryScreen()->grabWindow(0).save(out) ? 0 : 1;
}
