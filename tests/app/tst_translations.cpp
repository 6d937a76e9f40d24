// SPDX-License-Identifier: GPL-3.0-or-later
// The two Russian catalogues: every message looked up through installed translators, exact
// matching of source texts, the disambiguation fallback, and what the forms and the toolkit's
// own dialogs show with the catalogues installed.
#include "about.h"
#include "kvelta_version.h"

// Included through a macro so that this target's own uic pass does not look for the form here.
#define KVELTA_FORM_HEADER(name) <name>
#include KVELTA_FORM_HEADER(ui_mainwindow.h)

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One row of an expected catalogue: the triple that a translator is asked with and the answer it
// must give. The strings are UTF-8 literals. The same rows feed the lookup test through
// catalogue_data() and the completeness test through tableKeys(), so adding a message to a
// catalogue means adding a row here too.
struct Message {
    // Name under which the text is looked up, such as "MainWindow" for calls in code and
    // "MainWindowClass" for the generated form. The same source may appear under several contexts,
    // and a match in one says nothing about another.
    const char *context;
    // The English text and at the same time the lookup key: blanks, ampersands, line breaks and
    // dots all count. " loaded" with its leading blank is a different key from "loaded".
    const char *source;
    // Tells apart equal source texts that need different translations. It is "" where there is
    // none and may not be null, because lookup() reads its first character.
    const char *disambiguation;
    // Expected result of a lookup without a number. For a plural message such as "%n набор" this
    // is therefore the first plural form with its %n still in place, and the other Russian forms
    // are not listed.
    const char *translation;
};

// Source text of the about dialog, used both as a lookup key and, in aboutDialog(), as the model
// for the structure of the translation. It has to equal the catalogue's source exactly, line
// breaks included. The raw string needs its "doc" delimiter: the link ends in a parenthesis
// followed by a quote, which would close a string without a delimiter in the middle of the
// address.
const char *const kAboutEn =
    R"doc(<html><head/><body style=" font-family:'Ubuntu'; font-size:10pt; font-weight:400; font-style:normal;">
<p align="justify" style=" margin:0px; text-indent:0px;"><span style=" font-family:'Sans'; font-weight:600;">Kvelta</span></p>
<p align="justify" style=" margin:0px; text-indent:0px;"><span style=" font-family:'Sans';">Use arrow keys (</span><span style=" font-family:'Sans'; font-weight:600;">↑↓</span><span style=" font-family:'Sans';">) inside 3D view area for zoom. </span><span style=" font-family:'Sans'; font-weight:600;">X,Y,Z</span><span style=" font-family:'Sans';"> for projection rotations, </span><span style=" font-family:'Sans'; font-weight:600;">U,V,W</span><span style=" font-family:'Sans';"> for rotations along object's local axes. </span><span style=" font-family:'Sans'; font-weight:600;">Spacebar</span><span style=" font-family:'Sans';"> to reset/pause. </span></p>
<p align="justify" style=" margin:0px; text-indent:0px; -qt-paragraph-type:empty;"><br /></p>
<p align="justify" style=" margin:0px; text-indent:0px;"><span style=" font-family:'Sans';">Calculations are made using the </span><a href="https://en.wikipedia.org/wiki/Euler%27s_equations_(rigid_body_dynamics)"><span style=" font-family:'Sans'; text-decoration: underline; color:#0000ff;">Euler's equations</span></a></p>
<p align="justify" style=" margin:0px; text-indent:0px; -qt-paragraph-type:empty;"><br /></p>
<p align="center" style=" margin:0px; text-indent:0px;"><img src=":/images/formula.png" /></p></body></html>)doc";

// Expected translation of kAboutEn. The wording and the link address differ, but paragraphs,
// alignment, bold pieces, link and picture have to follow in the same order, since aboutDialog()
// compares the two structures.
const char *const kAboutRu =
    R"doc(<html><head/><body style=" font-family:'Ubuntu'; font-size:10pt; font-weight:400; font-style:normal;">
<p align="justify" style=" margin:0px; text-indent:0px;"><span style=" font-family:'Sans'; font-weight:600;">Kvelta</span></p>
<p align="justify" style=" margin:0px; text-indent:0px;"><span style=" font-family:'Sans';">Используйте стрелки (</span><span style=" font-family:'Sans'; font-weight:600;">↑↓</span><span style=" font-family:'Sans';">) в окне 3D просмотра чтобы увеличить/уменьшить объект. </span><span style=" font-family:'Sans'; font-weight:600;">X,Y,Z</span><span style=" font-family:'Sans';"> для поворотов вокруг стационарных осей, </span><span style=" font-family:'Sans'; font-weight:600;">U,V,W</span><span style=" font-family:'Sans';"> для поворотов вокруг локальных осей объекта. </span><span style=" font-family:'Sans'; font-weight:600;">Пробел</span><span style=" font-family:'Sans';"> для сброса/паузы. </span></p>
<p align="justify" style=" margin:0px; text-indent:0px; -qt-paragraph-type:empty;"><br /></p>
<p align="justify" style=" margin:0px; text-indent:0px;"><span style=" font-family:'Sans';">Расчеты поворотов с использованием </span><a href="https://ru.wikipedia.org/wiki/%D0%A3%D1%80%D0%B0%D0%B2%D0%BD%D0%B5%D0%BD%D0%B8%D1%8F_%D0%AD%D0%B9%D0%BB%D0%B5%D1%80%D0%B0"><span style=" font-family:'Sans'; text-decoration: underline; color:#0000ff;">уравнений Эйлера</span></a></p>
<p align="justify" style=" margin:0px; text-indent:0px; -qt-paragraph-type:empty;"><br /></p>
<p align="center" style=" margin:0px; text-indent:0px;"><img src=":/images/formula.png" /></p></body></html>)doc";

// Builds the rich text of a form caption from three string literals, which the compiler joins with
// the fixed parts. That is why the size is passed as "10" and not 10. The para argument goes
// directly behind "<p", so it must bring its own leading blank, as in " align=\"center\"".
// CAPTION("10", "", "Speed") gives a body at 10pt, a bare <p> and an 8pt span around Speed.
#define CAPTION(body, para, text)                                                                                      \
    "<html><head/><body style=\" font-family:'Ubuntu'; font-size:" body "pt; font-weight:400; "                        \
    "font-style:normal;\"><p" para "><span style=\" font-size:8pt;\">" text "</span></p></body></html>"

// Every message of the program's catalogue.
const Message kProgram[] = {
    {"BodyShape", "no triangles", "", "нет треугольников"},
    {"BodyShape", "a triangle names vertex %1, which does not exist", "",
     "треугольник ссылается на несуществующую вершину %1"},
    {"BodyShape", "vertex %1 has a coordinate that is not a finite number", "",
     "у вершины %1 координата не является конечным числом"},
    {"BodyShape", "a triangle names vertex %1 twice", "", "треугольник дважды ссылается на вершину %1"},
    {"BodyShape", "not closed: edge %1–%2 belongs to 1 triangle", "",
     "поверхность не замкнута: ребро %1–%2 принадлежит одному треугольнику"},
    {"BodyShape", "edge %1–%2 is shared by %3 triangles", "", "ребро %1–%2 принадлежит нескольким треугольникам (%3)"},
    {"BodyShape", "not consistently wound: edge %1–%2 runs the same way in both its triangles", "",
     "треугольники обходятся несогласованно: ребро %1–%2 проходится в одну сторону в обоих своих треугольниках"},
    {"BodyShape", "flat: it encloses no volume", "", "плоская: не ограничивает никакого объёма"},
    {"BodyShape", "Volume %1\nSize %2 × %3 × %4\nPrincipal moments of inertia %5, %6, %7 (density 1)", "",
     "Объём %1\nРазмеры %2 × %3 × %4\nГлавные моменты инерции %5, %6, %7 (при плотности 1)"},
    {"MainWindow", "Moments from the body's shape", "", "Моменты инерции по форме тела"},
    {"MainWindow", ". Moments not from the shape: %1", "", ". Моменты инерции не по форме: %1"},
    {"MainWindow", "; moments from its shape", "", "; моменты инерции — по его форме"},
    {"MainWindow", "; it was wound inside out and has been turned", "",
     "; его треугольники были обращены внутрь, он вывернут обратно"},
    {"CommandLine", "Show the version and exit.", "", "Показать версию и выйти."},
    {"CommandLine", "Show this help and exit.", "", "Показать эту справку и выйти."},
    {"CommandLine", "Simulates the torque-free rotation of a rigid body and shows it in 3D.", "",
     "Моделирует свободное вращение твёрдого тела и показывает его в 3D."},
    {"GLWidget", "Can't open ", "", "Не могу открыть "},
    {"GLWidget", "Can't write to ", "", "Не могу писать в "},
    {"GLWidget", "Not enough memory to load ", "", "Не хватает памяти, чтобы загрузить "},
    {"GLWidget",
     "The graphics driver offers no OpenGL with the legacy functions (compatibility profile) that the 3D view draws "
     "with; it got OpenGL %1. The view will stay empty.",
     "",
     "Графический драйвер не предоставляет OpenGL с устаревшими функциями (профиль совместимости), которыми рисует "
     "окно 3D просмотра; получен OpenGL %1. Окно просмотра останется пустым."},
    {"GLWidget", "Warning", "", "Внимание"},
    {"GLWidget", "exact motion (ghost)", "", "точное движение (призрак)"},
    {"GLWidget", "angular momentum L", "", "момент импульса L"},
    {"GLWidget", "angular velocity ω", "", "угловая скорость ω"},
    {"GLWidget", "Poinsot's ellipsoid", "", "эллипсоид инерции"},
    {"GLWidget", "polhode (on the ellipsoid)", "", "полодия (на эллипсоиде)"},
    {"GLWidget", "point of contact", "", "точка касания"},
    {"GLWidget", "invariable plane", "", "неизменная плоскость"},
    {"GLWidget", "herpolhode (on the plane)", "", "герполодия (на плоскости)"},
    {"MainWindow", " loaded", "", " загружен"},
    {"MainWindow", "%1 already exists.\nDo you want to replace it?", "", "%1 уже существует.\nЗаменить его?"},
    {"MainWindow", " loaded", "settings", " загружены"},
    {"MainWindow", " loaded", "texture", " загружена"},
    {"MainWindow", "3D Objects *.obj (*.obj);;All files (*.*)", "", "3D объекты *.obj (*.obj);;Все файлы (*.*)"},
    {"MainWindow", "Can't open ", "", "Не могу открыть "},
    {"MainWindow", "Can't write settings to ", "", "Не могу записать настройки в "},
    {"MainWindow", "Can't write to ", "", "Не могу писать в "},
    {"MainWindow", "Can't render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver's limits.",
     "",
     "Не могу создать картинку %1 × %1 пикселей: не хватает памяти или превышены возможности "
     "графического драйвера."},
    {"MainWindow", "Export as image", "", "Экспорт картинки"},
    {"MainWindow", "Export lines as OBJ", "", "Экспорт линий в OBJ"},
    {"MainWindow", "Export options", "", "Настройки экспорта"},
    {"MainWindow", "Images (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.tiff *.xbm *.xpm);;All files (*.*)", "",
     "Картинки (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.tiff *.xbm *.xpm);;Все файлы (*.*)"},
    {"MainWindow", "Images *.png (*.png)", "", "Картинки *.png (*.png)"},
    {"MainWindow", "Line width", "", "Ширина линий"},
    {"MainWindow", "Not a settings file: ", "", "Это не файл настроек: "},
    {"MainWindow", "Nothing to export", "", "Нечего экспортировать"},
    {"MainWindow", "Open settings file", "", "Выберите файл настроек"},
    {"MainWindow", "Replace file", "", "Замена файла"},
    {"MainWindow", "Open triangulated OBJ", "", "Загрузить триангулированный OBJ"},
    {"MainWindow", "Pixels:", "", "Пикселей:"},
    {"MainWindow", "Resume", "", "Возврат"},
    {"MainWindow", "&View", "", "&Вид"},
    {"MainWindow", "Angular velocity plot", "", "График угловой скорости"},
    {"MainWindow", "Angular momentum and velocity vectors", "", "Векторы момента импульса и угловой скорости"},
    {"PlotWindow", "Angular velocity plot", "", "График угловой скорости"},
    {"PlotWindow", "Export data as CSV…", "", "Экспорт данных в CSV…"},
    {"PlotWindow", "drift since start, ppm", "", "дрейф от старта, ppm"},
    {"PlotWindow", "drift since start, %", "", "дрейф от старта, %"},
    {"PlotWindow", "Export data as CSV", "", "Экспорт данных в CSV"},
    {"PlotWindow", "CSV files *.csv (*.csv);;All files (*.*)", "", "Файлы CSV *.csv (*.csv);;Все файлы (*.*)"},
    {"PlotWindow", "Warning", "", "Внимание"},
    {"PlotWindow", "Can't write to ", "", "Не могу писать в "},
    {"PhasePortrait", "Phase portrait", "", "Фазовый портрет"},
    {"PhasePortrait", "Energy levels around the %1 axis", "", "Уровни энергии вокруг оси %1"},
    {"PhasePortrait", "Separatrix", "", "Сепаратриса"},
    {"PhasePortrait", "Angular momentum L and its path", "", "Момент импульса L и его путь"},
    {"PhasePortrait", "|L| = %1", "", "|L| = %1"},
    {"PhasePortrait", "The moments of inertia must all be positive.", "",
     "Все моменты инерции должны быть положительными."},
    {"PhasePortrait", "Equal moments: every direction of L is steady.", "",
     "Моменты равны: любое направление L стационарно."},
    {"PhasePortrait",
     "Drag to turn the sphere. Click to set the direction of L; double-click a pole for a spin about that axis.", "",
     "Перетаскивайте, чтобы повернуть сферу. Щелчок задаёт направление L; двойной щелчок по полюсу — вращение вокруг "
     "этой оси."},
    {"PoinsotControls", "Poinsot construction", "", "Построение Пуансо"},
    {"PoinsotControls", "Show the body", "", "Показывать тело"},
    {"PoinsotControls", "Phase portrait", "", "Фазовый портрет"},
    {"MainWindow", "Select image for texture", "", "Выберите картинку для текстуры"},
    {"MainWindow", "Settings *.ini (*.ini);;All files (*.*)", "", "Настройки *.ini (*.ini);;Все файлы (*.*)"},
    {"MainWindow", "Start", "", "Старт"},
    {"MainWindow", "Stop", "", "Стоп"},
    {"MainWindow", "The preset table is full (%1 presets). Delete a preset before adding another.", "",
     "Таблица настроек заполнена (%1 наборов). Удалите один из наборов, прежде чем добавить новый."},
    {"MainWindow", "Warning", "", "Внимание"},
    {"MainWindow", "Width in pixels:", "", "Ширина в пикселях:"},
    {"MainWindow", "object ", "", "объект "},
    {"MainWindow", "settings ", "", "настройки "},
    {"MainWindow", "texture ", "", "текстура "},
    {"MainWindowClass", "&File", "", "&Файл"},
    {"MainWindowClass", "&Info", "", "&Инфо"},
    {"MainWindowClass", CAPTION("10", " align=\"center\"", "Settings"), "",
     CAPTION("10", " align=\"center\"", "Настройки")},
    {"MainWindowClass", CAPTION("10", "", "Angular velocity, rad/s"), "", CAPTION("10", "", "Угловая скорость, рад/с")},
    {"MainWindowClass", CAPTION("10", "", "Principal moments of inertia"), "",
     CAPTION("10", "", "Главные моменты инерции")},
    {"MainWindowClass", CAPTION("10", "", "Speed"), "", CAPTION("10", "", "Скорость")},
    {"MainWindowClass", CAPTION("11", "", "Iterations/frame"), "", CAPTION("11", "", "Итерации/кадр")},
    {"MainWindowClass", "Background color...", "", "Цвет фона..."},
    {"MainWindowClass", "Draw lines", "", "Рисуй линии"},
    {"MainWindowClass", "E&xit", "", "&Выход"},
    {"MainWindowClass", "Export as image...", "", "Экспорт картинки..."},
    {"MainWindowClass", "Export lines as OBJ...", "", "Экспорт линий в OBJ..."},
    {"MainWindowClass", "&Help", "", "&Справка"},
    {"MainWindowClass", "&Settings", "", "&Настройки"},
    {"MainWindowClass", "Line width...", "", "Ширина линий..."},
    {"MainWindowClass", "Load settings file...", "", "Открыть файл настроек..."},
    {"MainWindowClass", "Load texture... ", "", "Загрузить текстуру..."},
    {"MainWindowClass", "Load triangulated OBJ...", "", "Загрузить 3D-объект (триангул.)..."},
    {"MainWindowClass", "Poinsot's ellipsoid", "", "Эллипсоид инерции"},
    {"MainWindowClass", "Kvelta", "", "Kvelta"},
    {"MainWindowClass", "Start", "", "Старт"},
    {"MainWindowClass", "delete settings", "", "удалить настройку"},
    {"MainWindowClass", "save settings", "", "сохранить настройки"},
    {"MainWindow", "Export video", "", "Экспорт видео"},
    {"MainWindow", "MP4 video *.mp4 (*.mp4)", "", "Видео MP4 *.mp4 (*.mp4)"},
    {"MainWindow", "WebM video *.webm (*.webm)", "", "Видео WebM *.webm (*.webm)"},
    {"MainWindow", "Animated GIF *.gif (*.gif)", "", "Анимированный GIF *.gif (*.gif)"},
    {"MainWindow", "Frame %1 of %2", "", "Кадр %1 из %2"},
    {"MainWindow", "Frame %1 of %2, %3 left", "", "Кадр %1 из %2, осталось %3"},
    {"MainWindow", "Cancel", "", "Отмена"},
    {"MainWindow", "Video export cancelled", "", "Экспорт видео отменён"},
    {"MainWindowClass", "Export video…", "", "Экспорт видео…"},
    {"VideoEncoder", "Can't write to %1: %2", "", "Не могу писать в %1: %2"},
    {"VideoEncoder", "The %1 encoder failed: %2", "", "Ошибка кодировщика %1: %2"},
    {"VideoEncoder", "No %1 encoder is available on this system", "", "В этой системе нет кодировщика %1"},
    {"VideoEncoder", "Can't make a video of %1 × %2 pixels at %3 frames per second", "",
     "Не могу создать видео %1 × %2 пикселей с частотой %3 кадров в секунду"},
    {"VideoEncoder", "%1 video needs an even width and height, not %2 × %3", "",
     "Для видео %1 ширина и высота должны быть чётными, а не %2 × %3"},
    {"VideoEncoder", "A .%1 file can't hold %2 video", "", "Файл .%1 не может содержать видео %2"},
    {"VideoEncoder", "A frame of %1 × %2 pixels does not fit a video of %3 × %4", "",
     "Кадр %1 × %2 пикселей не подходит к видео %3 × %4"},
    {"ReplayBar", "Play", "", "Пуск"},
    {"ReplayBar", "Play or pause the measured toss", "", "Пуск или пауза измеренного броска"},
    {"ReplayBar", "Time in the toss: drag to scrub", "", "Время в броске: перетащите, чтобы перемотать"},
    {"ReplayBar", "Slow motion:", "", "Замедление:"},
    {"ReplayBar", "Back to simulation", "", "Назад к моделированию"},
    {"ReplayBar", "1× (real time)", "", "1× (реальное время)"},
    {"ReplayBar", "½×", "", "½×"},
    {"ReplayBar", "¼×", "", "¼×"},
    {"ReplayBar", "⅒×", "", "⅒×"},
    {"ReplayBar", "Pause", "", "Пауза"},
    {"ReplayBar", "%1 s of %2 s", "", "%1 с из %2 с"},
    {"ReplayController", "During a replay the body follows the recording", "",
     "Во время воспроизведения тело движется по записи"},
    {"VideoExportDialog", "Export video", "", "Экспорт видео"},
    {"VideoExportDialog", "Length in simulated seconds:", "", "Длительность в секундах моделирования:"},
    {"VideoExportDialog", "Frames per second:", "", "Кадров в секунду:"},
    {"VideoExportDialog", "Width and height in pixels:", "", "Ширина и высота в пикселях:"},
    {"VideoExportDialog", "Format:", "", "Формат:"},
    {"VideoExportDialog", "MP4 (H.264)", "", "MP4 (H.264)"},
    {"VideoExportDialog", "WebM (VP9)", "", "WebM (VP9)"},
    {"VideoExportDialog", "Animated GIF", "", "Анимированный GIF"},
    {"VideoExportDialog",
     "The view pauses while the video is recorded and then goes on from the state the recording reached.", "",
     "Пока записывается видео, просмотр стоит, а потом продолжается из состояния, которого достигла запись."},
    {"VideoExportDialog", "A GIF plays at most 50 frames per second", "",
     "GIF показывает не больше 50 кадров в секунду"},
    {"VideoExportDialog", "Frames: %1", "", "Кадров: %1"},
    {"VideoRecorder",
     "Can't render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver's limits.", "",
     "Не могу создать картинку %1 × %1 пикселей: не хватает памяти или превышены возможности графического драйвера."},
    {"about", "version: ", "", "версия: "},
    {"MainWindow", "Replace presets", "", "Замена наборов"},
    {"MainWindow", "Replace %1 with %2 in %3?", "", "Заменить %1 на %2 из %3?"},
    {"MainWindow", "the %n preset(s)", "replaced", "%n набор"},
    {"MainWindow", "the %n preset(s)", "imported", "%n набор"},
    {"MainWindow", "Written: %1", "", "Записано: %1"},
    {"MainWindow", "Preset “%1” names no body: its moments are the typed ones, not those of the body's shape", "",
     "Набор «%1» не называет тела: его моменты инерции введены вручную, а не взяты из формы тела"},
    {"MainWindow", "; the typed moments stay, the mesh is centred and scaled to the view", "",
     "; введённые моменты остаются, сетка отцентрирована и вписана в окно просмотра"},
    {"about",
     "Simulation menu: Classic integrates Euler's equations with explicit Euler sub-steps "
     "(Iterations/frame a tick); Runge–Kutta 4 takes the same sub-steps with the classical fourth-order "
     "method; Implicit midpoint keeps the energy and the angular momentum to rounding error; Exact turns "
     "the body along the closed-form solution of the motion started from the panel. The exact motion from "
     "the same start can be shown as a ghost, and the plot adds how far the body is off it. Each trace "
     "follows the negative end of its axis.",
     "",
     "Меню «Моделирование»: «Классическое» интегрирует уравнения Эйлера явными шагами метода Эйлера "
     "(Итерации/кадр за такт); «Рунге–Кутта 4» делает те же шаги классическим методом четвёртого "
     "порядка; «Неявная средняя точка» сохраняет энергию и момент импульса с точностью до ошибок "
     "округления; «Точное» поворачивает тело по решению в замкнутой форме для движения, заданного на "
     "панели. Точное движение из того же начала можно показать призраком, а на графике появляется, "
     "насколько тело от него отклонилось. Каждый след идёт за отрицательным концом своей оси."},
    {"MainWindow", "Replace", "", "Заменить"},
    {"MainWindow", "A preset name may not be empty, begin or end with a blank, or contain [ ] # = or a line break.", "",
     "Имя набора не может быть пустым, начинаться или заканчиваться пробелом, содержать [ ] # = или перевод строки."},
    {"MainWindow", "The program's data files were not found:\n%1\n\nLooked for in:\n%2", "",
     "Не найдены файлы данных программы:\n%1\n\nИскали в папках:\n%2"},
    {"MainWindow", "No triangles in %1", "", "Нет треугольников в %1"},
    {"MainWindow", "Not enough memory to load ", "", "Не хватает памяти, чтобы загрузить "},
    {"MainWindow", "Not an image: ", "", "Это не картинка: "},
    {"MainWindow", "No real body has these moments of inertia: %1 = %2 is more than %3 + %4 = %5.", "",
     "Ни у одного реального тела нет таких моментов инерции: %1 = %2 больше, чем %3 + %4 = %5."},
    {"MainWindow", "The integration became unstable: lower Speed or raise Iterations/frame", "",
     "Интегрирование стало неустойчивым: уменьшите Скорость или увеличьте Итерации/кадр"},
    {"PlotWindow", "ω as on the panel, rad/s", "", "ω как на панели, рад/с"},
    {"PlotWindow", "time of the panel's motion (clock × Speed), s", "",
     "время движения на панели (часы × Скорость), с"},
    {"CommandLine", "Unexpected argument '%1'.", "", "Неожиданный аргумент «%1»."},
    {"about", "Licence: GNU General Public License, version 3 or later", "",
     "Лицензия: GNU General Public License, версия 3 или более поздняя"},
    {"CommandLine",
     "Find and fit the tosses in the gyroscope recordings given as arguments, print them as CSV and exit.", "",
     "Найти и подогнать броски в записях гироскопа, данных аргументами, вывести их в CSV и выйти."},
    {"CommandLine", "With --tosses: fix the principal moments along the sensor's x, y, z and fit only the rest.", "",
     "С --tosses: задать главные моменты вдоль осей x, y, z датчика и подгонять только остальное."},
    {"CommandLine", "Gyroscope recordings, with --tosses.", "", "Записи гироскопа, с --tosses."},
    {"CommandLine", "--moments goes with --tosses.", "", "--moments используется вместе с --tosses."},
    {"CommandLine", "--drag goes with --tosses.", "", "--drag используется вместе с --tosses."},
    {"CommandLine",
     "With --tosses: fit an air-drag torque in the flight as well; the moments, w0 and rms are then that fit's.", "",
     "С --tosses: подгонять также момент сопротивления воздуха в полёте; моменты, w0 и rms тогда берутся из этой "
     "подгонки."},
    {"CommandLine", "--tosses needs at least one recording.", "", "--tosses требует хотя бы одну запись."},
    {"CommandLine", "--moments takes three positive numbers: A,B,C.", "",
     "--moments принимает три положительных числа: A,B,C."},
    {"GyroRecording", "Pick the time column and the three angular velocity columns.", "",
     "Выберите столбец времени и три столбца угловой скорости."},
    {"GyroRecording", "Line %1 is longer than %2 characters.", "", "Строка %1 длиннее %2 символов."},
    {"GyroRecording", "Line %1: the header names %2 columns, the chosen ones need %3.", "",
     "Строка %1: в заголовке %2 столбцов, а выбранным нужно %3."},
    {"GyroRecording", "Line %1: %2 columns where %3 are needed.", "", "Строка %1: %2 столбцов, а нужно %3."},
    {"GyroRecording", "Line %1, column %2: “%3” is not a number.", "", "Строка %1, столбец %2: «%3» — не число."},
    {"GyroRecording", "Line %1: a value that is not a finite number; the row is left out.", "",
     "Строка %1: значение не является конечным числом; строка пропущена."},
    {"GyroRecording", "Line %1: the time goes back from %2 s to %3 s.", "",
     "Строка %1: время идёт назад с %2 с до %3 с."},
    {"GyroRecording", "Line %1: the time %2 s repeats; the row is left out.", "",
     "Строка %1: время %2 с повторяется; строка пропущена."},
    {"GyroRecording", "Line %1: %2 s without samples before this row.", "", "Строка %1: перед ней %2 с без отсчётов."},
    {"GyroRecording", "The file is empty.", "", "Файл пуст."},
    {"GyroRecording", "Line %1: the last row is cut short; it is left out.", "",
     "Строка %1: последняя строка обрезана; она пропущена."},
    {"GyroRecording", "The file holds fewer than two samples.", "", "В файле меньше двух отсчётов."},
    {"GyroRecording", "… and %1 more like these.", "", "… и ещё %1 таких же."},
    {"GyroRecording", "Line 1: no header naming the time and angular velocity columns.", "",
     "Строка 1: нет заголовка с названиями столбцов времени и угловой скорости."},
    {"GyroRecording", "Line 1: no “Time (s)” and “Gyroscope x/y/z (rad/s)” columns.", "",
     "Строка 1: нет столбцов «Time (s)» и «Gyroscope x/y/z (rad/s)»."},
    {"GyroRecording", "Can't open the file: %1", "", "Не удаётся открыть файл: %1"},
    {"GyroRecording", "The zip archive can't be read.", "", "Не удаётся прочитать zip-архив."},
    {"GyroRecording", "The zip archive holds no “Raw Data.csv”.", "", "В zip-архиве нет «Raw Data.csv»."},
    {"about", kAboutEn, "", kAboutRu},
    {"MainWindow", "Exact motion: every moment of inertia must be positive; the body holds still.", "",
     "Точное движение: все моменты инерции должны быть положительными; тело стоит на месте."},
    {"MainWindow", "Exact motion: the angular velocity is too large; the body holds still.", "",
     "Точное движение: слишком большая угловая скорость; тело стоит на месте."},
    {"MainWindowClass", "Si&mulation", "", "&Моделирование"},
    {"MainWindowClass", "Classic (explicit Euler)", "", "Классическое (явный метод Эйлера)"},
    {"MainWindowClass", "Runge–Kutta 4", "", "Рунге–Кутта 4"},
    {"MainWindowClass", "Implicit midpoint (keeps energy and momentum)", "",
     "Неявная средняя точка (сохраняет энергию и момент)"},
    {"MainWindowClass", "Exact", "", "Точное"},
    {"MainWindowClass", "Show the exact motion as a ghost", "", "Показывать точное движение призраком"},
    {"MainWindowClass", "Explicit Euler sub-steps per frame. In Exact mode they change nothing of the motion.", "",
     "Подшаги явного метода Эйлера на кадр. В точном режиме они ничего не меняют в движении."},
    {"PlotWindow", "off the exact motion, degrees", "", "отклонение от точного, °"},
    {"PlotWindow", "off the exact motion", "", "отклонение от точного движения"},
    {"GyroCsvDialog", "Columns of the recording", "", "Столбцы записи"},
    {"GyroCsvDialog", "Pick the time column and the three angular-velocity columns, with their units.", "",
     "Выберите столбец времени и три столбца угловой скорости, с их единицами."},
    {"GyroCsvDialog", "&Separator:", "", "&Разделитель:"},
    {"GyroCsvDialog", "&Decimal comma", "", "Десятичная &запятая"},
    {"GyroCsvDialog", "First line &names the columns", "", "Первая строка — &названия столбцов"},
    {"GyroCsvDialog", "&Time:", "", "&Время:"},
    {"GyroCsvDialog", "ω &x:", "", "ω &x:"},
    {"GyroCsvDialog", "ω &y:", "", "ω &y:"},
    {"GyroCsvDialog", "ω &z:", "", "ω &z:"},
    {"GyroCsvDialog", "The first rows:", "", "Первые строки:"},
    {"GyroCsvDialog", "Comma", "", "Запятая"},
    {"GyroCsvDialog", "Semicolon", "", "Точка с запятой"},
    {"GyroCsvDialog", "Tab", "", "Табуляция"},
    {"GyroCsvDialog", "Space", "", "Пробел"},
    {"GyroCsvDialog", "seconds", "", "секунды"},
    {"GyroCsvDialog", "milliseconds", "", "миллисекунды"},
    {"GyroCsvDialog", "rad/s", "", "рад/с"},
    {"GyroCsvDialog", "degrees/s", "", "градусы/с"},
    {"GyroCsvDialog", "Pick a column for the time and for each component of ω.", "",
     "Выберите столбец для времени и для каждой компоненты ω."},
    {"GyroCsvDialog", "The time and the three components must be four different columns.", "",
     "Время и три компоненты должны быть в четырёх разных столбцах."},
    {"TossesWindow", "Tosses", "", "Броски"},
    {"TossesWindow", "&Drop toss", "", "&Убрать бросок"},
    {"TossesWindow", "&Phase portrait", "", "&Фазовый портрет"},
    {"TossesWindow", "&Use this body", "", "&Взять это тело"},
    {"TossesWindow", "Save as p&reset…", "", "Сохранить как &набор…"},
    {"TossesWindow", "&Export table…", "", "&Экспорт таблицы…"},
    {"TossesWindow", "Fit &air drag", "", "Учесть &сопротивление воздуха"},
    {"TossesWindow",
     "Fit the recording again with a drag torque in the flight: its coefficient goes into the joint row", "",
     "Подогнать запись заново с моментом сопротивления воздуха в полёте: его коэффициент появится в строке "
     "совместной подгонки"},
    {"TossesWindow", "Drag c, 1/rad", "", "Сопротивление c, 1/рад"},
    {"TossesWindow", "fitted motion with air drag", "", "подогнанное движение с сопротивлением воздуха"},
    {"TossesWindow", "Tosses: %1", "", "Броски: %1"},
    {"TossesWindow", "Start, s", "", "Начало, с"},
    {"TossesWindow", "End, s", "", "Конец, с"},
    {"TossesWindow", "Duration, s", "", "Длительность, с"},
    {"TossesWindow", "Mean |ω|, rad/s", "", "Средняя |ω|, рад/с"},
    {"TossesWindow", "Flips", "", "Переворот"},
    {"TossesWindow", "I₁", "", "I₁"},
    {"TossesWindow", "I₂", "", "I₂"},
    {"TossesWindow", "I₃", "", "I₃"},
    {"TossesWindow", "ω₀x, rad/s", "", "ω₀x, рад/с"},
    {"TossesWindow", "ω₀y, rad/s", "", "ω₀y, рад/с"},
    {"TossesWindow", "ω₀z, rad/s", "", "ω₀z, рад/с"},
    {"TossesWindow", "RMS, rad/s", "", "СКО, рад/с"},
    {"TossesWindow", "Flip period, measured, s", "", "Период переворота, измеренный, с"},
    {"TossesWindow", "Flip period, fitted, s", "", "Период переворота, по подгонке, с"},
    {"TossesWindow", "Clipped samples", "", "Отсчёты за пределом датчика"},
    {"TossesWindow", "Bias x, y, z, rad/s", "", "Смещение x, y, z, рад/с"},
    {"TossesWindow", "Rotation x, y, z, °", "", "Поворот x, y, z, °"},
    {"TossesWindow", "Double-click to move the toss's start", "", "Двойной щелчок — сдвинуть начало броска"},
    {"TossesWindow", "Double-click to move the toss's end", "", "Двойной щелчок — сдвинуть конец броска"},
    {"TossesWindow", "ω, rad/s", "", "ω, рад/с"},
    {"TossesWindow", "fitted free motion", "", "подогнанное свободное движение"},
    {"TossesWindow", "residual, rad/s", "", "невязка, рад/с"},
    {"TossesWindow", "time in the recording, s", "", "время в записи, с"},
    {"TossesWindow", "Joint fit", "", "Общая подгонка"},
    {"TossesWindow", "Toss %1", "", "Бросок %1"},
    {"TossesWindow", "ill-determined", "", "не определён"},
    {"TossesWindow", "%1 ± %2", "", "%1 ± %2"},
    {"TossesWindow", "no toss found", "", "бросков не найдено"},
    {"TossesWindow", "yes", "", "да"},
    {"TossesWindow", "no", "", "нет"},
    {"TossesWindow", "%n toss(es) over %1 s, %2 samples", "", "%n бросок за %1 с, отсчётов: %2"},
    {"TossesWindow", "Save as preset", "", "Сохранить как набор"},
    {"TossesWindow", "Name of the preset:", "", "Название набора:"},
    {"TossesWindow", "Export table", "", "Экспорт таблицы"},
    {"TossesWindow", "CSV files (*.csv)", "", "Файлы CSV (*.csv)"},
    {"TossesWindow", "Warning", "", "Внимание"},
    {"TossesWindow", "Can't write to %1", "", "Не удалось записать в %1"},
    {"MainWindow", "Open gyroscope recording", "", "Открыть запись гироскопа"},
    {"MainWindow", "Recordings (*.zip *.csv *.txt *.tsv);;All files (*)", "",
     "Записи (*.zip *.csv *.txt *.tsv);;Все файлы (*)"},
    {"MainWindow", "Columns of %1", "", "Столбцы файла %1"},
    {"MainWindow", "Can't read the gyroscope recording %1:\n%2", "", "Не удалось прочитать запись гироскопа %1:\n%2"},
    {"MainWindow", "A preset named “%1” exists already: choose another name.", "",
     "Набор «%1» уже есть: выберите другое название."},
    {"MainWindowClass", "Open &gyroscope recording…", "", "Открыть запись &гироскопа…"},
    {"PhasePortrait", "Measured L path of the toss", "", "Измеренный путь L броска"},
};

// Standard buttons: the same texts under the class that Qt 5 asks (QPlatformTheme) and the
// class that older code asks (QDialogButtonBox).
#define BUTTONS(ctx)                                                                                                   \
    {ctx, "&Cancel", "", "От&мена"}, {ctx, "&Close", "", "&Закрыть"}, {ctx, "&No", "", "&Нет"},                        \
        {ctx, "&OK", "", "&ОК"}, {ctx, "&Save", "", "&Сохранить"}, {ctx, "&Yes", "", "&Да"},                           \
        {ctx, "Abort", "", "Прервать"}, {ctx, "Apply", "", "Применить"}, {ctx, "Cancel", "", "Отмена"},                \
        {ctx, "Close", "", "Закрыть"}, {ctx, "Close without Saving", "", "Закрыть без сохранения"},                    \
        {ctx, "Discard", "", "Отклонить"}, {ctx, "Don't Save", "", "Не сохранять"}, {ctx, "Help", "", "Справка"},      \
        {ctx, "Ignore", "", "Пропустить"}, {ctx, "N&o to All", "", "Н&ет для всех"}, {ctx, "OK", "", "ОК"},            \
        {ctx, "Open", "", "Открыть"}, {ctx, "Reset", "", "Сбросить"},                                                  \
        {ctx, "Restore Defaults", "", "Восстановить значения"}, {ctx, "Retry", "", "Повторить"},                       \
        {ctx, "Save", "", "Сохранить"}, {ctx, "Save All", "", "Сохранить все"},                                        \
    {                                                                                                                  \
        ctx, "Yes to &All", "", "Да для &всех"                                                                \
    }

// Every message of the toolkit catalogue.
const Message kToolkit[] = {
    {"QColorDialog", "&Add to Custom Colors", "", "&Добавить к пользовательским цветам"},
    {"QColorDialog", "&Basic colors", "", "&Основные цвета"},
    {"QColorDialog", "&Custom colors", "", "&Пользовательские цвета"},
    {"QColorDialog", "&Green:", "", "&Зелёный:"},
    {"QColorDialog", "&HTML:", "", "&HTML:"},
    {"QColorDialog", "&Pick Screen Color", "", "&Выбрать цвет с экрана"},
    {"QColorDialog", "&Red:", "", "&Красный:"},
    {"QColorDialog", "&Sat:", "", "&Нас:"},
    {"QColorDialog", "&Val:", "", "&Ярк:"},
    {"QColorDialog", "A&lpha channel:", "", "&Альфа-канал:"},
    {"QColorDialog", "Bl&ue:", "", "С&иний:"},
    {"QColorDialog", "Cursor at %1, %2\nPress ESC to cancel", "", "Курсор в точке %1, %2\nНажмите ESC для отмены"},
    {"QColorDialog", "Hu&e:", "", "&Тон:"},
    {"QColorDialog", "Select Color", "", "Выбор цвета"},
    {"QCommandLineParser", "Options:", "", "Параметры:"},
    {"QCommandLineParser", "Unexpected value after '%1'.", "", "Неожиданное значение после «%1»."},
    {"QCommandLineParser", "Unknown option '%1'.", "", "Неизвестный параметр «%1»."},
    {"QCommandLineParser", "Unknown options: %1.", "", "Неизвестные параметры: %1."},
    {"QCommandLineParser", "Usage: %1", "", "Использование: %1"},
    {"QCommandLineParser", "[options]", "", "[параметры]"},
    BUTTONS("QDialogButtonBox"),
    BUTTONS("QPlatformTheme"),
};

// Asks the installed translators the way the program's own code does, with the table's "" for "no
// disambiguation" turned into a null pointer. The first character is read to decide this, so the
// argument must point to a string.
QString lookup(const char *context, const char *source, const char *disambiguation)
{
    // When no installed translator knows the text, translate() returns the source itself, which is
    // what nearMisses() relies on. No number is passed, so a %n in the result is left as it
    // stands.
    return QCoreApplication::translate(context, source, *disambiguation ? disambiguation : nullptr);
}

// Reduces a rich text to the words a user reads, so that a form caption can be compared without
// its fonts and sizes: the Settings caption comes out as just "Настройки". Plain text passes
// through too.
QString visible(const QString &html)
{
    // The document does the HTML parsing. Each paragraph becomes a line in the plain text, so a
    // text with one paragraph yields one line without a trailing break.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

// The messages of a translation source file as "context|source|disambiguation" keys.
QSet<QString> tsMessages(const QString &path)
{
    // Returned empty when the file can't be opened. The callers notice, because one compares the
    // number of keys with its table and the other demands more than 50.
    QSet<QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return keys;
    QXmlStreamReader xml(&f);
    // The context outlives a single message, since a .ts file names it once at the head of a group
    // of messages. Source and comment belong to one message and are cleared at each message start;
    // otherwise a message without a comment would inherit the one before it.
    QString context, source, comment;
    // atEnd() is also true after a parse error, so a damaged file ends the loop and leaves the
    // keys read up to that point. readElementText() as called here raises such an error when it
    // meets a child element.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("message"))
                source.clear(), comment.clear();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("comment"))
                comment = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // The key is stored at the closing tag because source and comment are complete by
            // then, whatever order they came in. A message without a comment gives a key that ends
            // in a bar, as in "GLWidget|Warning|".
            keys.insert(context + '|' + source + '|' + comment);
        }
    }
    // Equal triples fall together in the set. Translation state plays no part here: unfinished
    // messages are counted as well, unlike in tsTranslations().
    return keys;
}

// The finished translations of a translation source file, by "context|source|disambiguation".
QHash<QString, QString> tsTranslations(const QString &path)
{
    // Holds a message just when its translation is finished and not blank, so a missing key means
    // "nothing usable for this text". A file that can't be opened gives an empty table, which
    // makes every text in everySourceTextIsTranslated() count as missing.
    QHash<QString, QString> done;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return done;
    QXmlStreamReader xml(&f);
    QString context, source, comment, translation;
    // Starts as false and is set back at every message, so a message without a translation element
    // doesn't count as finished.
    bool finished = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("message")) {
                // The translation has to be cleared together with the key parts. Without that, a
                // message lacking one could be stored with the text of the message before it.
                source.clear(), comment.clear(), translation.clear();
                finished = false;
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                // In a .ts file a finished translation carries no type attribute, while
                // unfinished, vanished and obsolete ones are marked by it.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // Any type at all rules the message out, so the values needn't be listed here.
                finished = type.isEmpty();
                // A plural message keeps its forms in child elements. IncludeChildElements joins
                // their texts into one string, where the default behaviour would report an error
                // and end the reading. The joined string serves to show that there is some text;
                // it is not a form to display.
                translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // An entry can lack the type attribute and still have no text. Trimming also catches a
            // plural message with empty forms, whose joined text is nothing but the white space
            // between the elements.
            if (finished && !translation.trimmed().isEmpty())
                done.insert(context + '|' + source + '|' + comment, translation);
        }
    }
    // The map shares its key format with tsMessages(), so keys from one can be looked up in the
    // other without conversion.
    return done;
}

// Turns a table into keys of the form that tsMessages() builds. Taking the array by reference lets
// the compiler deduce N, so the loop covers the whole table without a count passed by hand. The
// row for " loaded" with "texture" becomes "MainWindow| loaded|texture".
template <size_t N>
QSet<QString> tableKeys(const Message (&table)[N])
{
    QSet<QString> keys;
    // A bar inside a source does no harm to the comparison, because both sides join the parts in
    // the same way: "|L| = %1" becomes "PhasePortrait||L| = %1|" here and in tsMessages().
    for (const Message &m : table)
        keys.insert(QString::fromUtf8(m.context) + '|' + QString::fromUtf8(m.source) + '|'
                    + QString::fromUtf8(m.disambiguation));
    // Two identical rows would fall together here, so the set alone can't show a duplicate.
    // tableIsWholeCatalogue() compares the row count as well for that reason.
    return keys;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, after initTestCase(), and
// calls a slot once for each row of the slot with the same name plus _data. The tests share the
// two installed translators. A test that removes one must put it back, as
// retranslateFollowsTranslator() does, or the tests after it see English texts.
class TstTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogue_data();
    void catalogue();
    void tableIsWholeCatalogue();
    void everySourceTextIsTranslated();
    // Supplies the same four columns as catalogue_data(), since both tests run the same body.
    void nearMisses_data();
    void nearMisses();
    void mainForm_data();
    void mainForm();
    void retranslateFollowsTranslator();
    void aboutDialog();
    void standardButtons_data();
    void standardButtons();
    void messageBoxOk();
    void colorDialog();

private:
    // Catalogue of the program's own texts. The application keeps a pointer to an installed
    // translator and doesn't own it, so it is a member that lives as long as the test object
    // instead of a local of initTestCase().
    QTranslator program;
    // Catalogue for texts that Qt's classes look up themselves, such as those of the colour dialog
    // and the standard buttons. Its contexts don't occur in the program's catalogue, so the two
    // can't answer for each other.
    QTranslator toolkit;
};

// Prepares the state that every other slot starts from. If a check fails here, Qt Test doesn't run
// the remaining tests, which keeps one unreadable catalogue from turning into hundreds of failed
// rows.
void TstTranslations::initTestCase()
{
    // The catalogues come from the resources compiled into the test, not from the disk. load()
    // supplies the .qm suffix by itself.
    QVERIFY(program.load(":/translations/kvelta_ru_RU"));
    QVERIFY(toolkit.load(":/translations/qtstandard_ru"));
    // Qt asks the translator installed last first. The order of these two calls doesn't matter,
    // because the catalogues have no context in common; it would as soon as one context appeared
    // in both.
    QVERIFY(QCoreApplication::installTranslator(&program));
    QVERIFY(QCoreApplication::installTranslator(&toolkit));
}

// Turns both tables into test rows, so a wrong translation is reported for its own message and the
// rest are still checked.
void TstTranslations::catalogue_data()
{
    // Context, source and disambiguation travel as byte arrays because translate() takes char
    // pointers. A byte array also keeps a terminating zero behind its data, which constData()
    // relies on in catalogue().
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("disambiguation");
    QTest::addColumn<QString>("expected");
    auto add = [](const Message &m) {
        // The row name holds at most 40 bytes of the source, which keeps the long about texts out
        // of the test log. The disambiguation at the end tells apart the three MainWindow rows for
        // " loaded", which are otherwise named alike.
        QTest::addRow("%s %.40s %s", m.context, m.source, m.disambiguation)
            << QByteArray(m.context) << QByteArray(m.source) << QByteArray(m.disambiguation)
            << QString::fromUtf8(m.translation);
    };
    for (const Message &m : kProgram) add(m);
    for (const Message &m : kToolkit) add(m);
}

// Looks one row up through the installed translators. It is also the body of nearMisses(), so it
// may use nothing but the four columns that both data slots declare.
void TstTranslations::catalogue()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, disambiguation);
    QFETCH(QString, expected);
    // A failed lookup returns the source, so rows whose translation equals the source, such as
    // "½×" or "Kvelta", would pass here even without an entry. tableIsWholeCatalogue() covers
    // those by comparing the keys of the .ts files.
    QCOMPARE(lookup(context.constData(), source.constData(), disambiguation.constData()), expected);
}

// The tables above are the whole catalogues: nothing more is translated than they say.
void TstTranslations::tableIsWholeCatalogue()
{
    // The path is joined from string literals and leads from the data directory to its neighbour
    // res. cleanPath() removes the ".." by working on the text alone.
    const QString dir = QDir::cleanPath(KVELTA_DATA_DIR "/../res/translations");
    // This reads the .ts sources, while catalogue() asks the compiled catalogues. Together they
    // tie the tables to both forms.
    const QSet<QString> programTexts = tsMessages(dir + "/kvelta_ru_RU.ts");
    const QSet<QString> toolkitTexts = tsMessages(dir + "/qtstandard_ru.ts");
    // The counts come first since they make a short message when a text was added or removed. They
    // also show a row entered twice in the table: the array would then be longer than the set of
    // keys, although the set comparison below would still succeed.
    QCOMPARE(programTexts.size(), int(sizeof kProgram / sizeof kProgram[0]));
    QCOMPARE(toolkitTexts.size(), int(sizeof kToolkit / sizeof kToolkit[0]));
    // Equality works in both directions: a message absent from the table fails the test just as a
    // row absent from the catalogue does.
    QCOMPARE(programTexts, tableKeys(kProgram));
    QCOMPARE(toolkitTexts, tableKeys(kToolkit));
}

// Every text that the sources and forms pass to the translation functions, as lupdate finds
// them, has a finished Russian translation in the catalogue.
void TstTranslations::everySourceTextIsTranslated()
{
    // Parent of the data directory. Both the sources to scan and the catalogue to check are found
    // from here.
    const QString root = QDir::cleanPath(KVELTA_DATA_DIR "/..");
    // The check depends on an external tool, so a machine without it skips the test and doesn't
    // report a failure.
    if (!QFileInfo(QStringLiteral(KVELTA_LUPDATE)).isExecutable()) QSKIP("lupdate is not installed");
    // lupdate writes its findings into this directory, which is removed with the object. Starting
    // from a new file means that it lists just the texts of the present sources, and the real
    // catalogue is left untouched.
    QTemporaryDir tmp;
    const QString found = tmp.filePath("found.ts");
    QProcess lupdate;
    // Puts error output into the same stream, so that readAll() below can show what lupdate
    // complained about.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // Limits the scan to C++ files and forms below src. Locations are left out, as the comparison
    // uses context, source and disambiguation and nothing else.
    lupdate.start(QStringLiteral(KVELTA_LUPDATE),
                  {"-silent", "-locations", "none", "-extensions", "cpp,h,ui", root + "/src", "-ts", found});
    // Gives the tool up to 120000 ms, that is two minutes. The call also returns false if the
    // process could not be started.
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
    const QSet<QString> used = tsMessages(found);
    // Guards against a scan that finds next to nothing, for instance after the sources were moved.
    // With an empty set the loop below would have nothing to check and the test would pass without
    // meaning.
    QVERIFY(used.size() > 50);
    // Read from the .ts file because the state of a translation is recorded there, and an
    // unfinished one must count as missing.
    const QHash<QString, QString> done = tsTranslations(root + "/res/translations/kvelta_ru_RU.ts");
    // Collects all gaps before failing, so one run names every text that still needs translating.
    QStringList missing;
    for (const QString &key : used) {
        // A text with a disambiguation may rely on the translation without one, as the
        // translator falls back to it.
        const QString plain = key.left(key.lastIndexOf('|') + 1);
        // For "MainWindow| loaded|object" the plain key is cut behind the last bar to "MainWindow|
        // loaded|", which the catalogue has, so nothing is missing. A key without a disambiguation
        // already ends in a bar and is its own plain key. Cutting at the last bar leaves bars
        // inside a source alone, but requires disambiguations without one.
        if (!done.contains(key) && !done.contains(plain)) missing << key;
    }
    // The iteration order of a hash-based set isn't defined, so sorting keeps the message the same
    // from run to run and groups it by context.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("no Russian translation for:\n" + missing.join('\n')));
}

// Lookups that come close to an entry. They pin down that a source is matched character by
// character and that only the disambiguation has a fallback, so a careless edit to a text in the
// code shows up as an untranslated string.
void TstTranslations::nearMisses_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("disambiguation");
    QTest::addColumn<QString>("expected");
    // A null expected text stands for "stays English": the row then expects its own source back.
    // Writing nullptr avoids repeating the source, where a slip in the second copy would spoil the
    // test.
    auto row = [](const char *name, const char *ctx, const char *src, const char *dis, const char *expected) {
        QTest::newRow(name) << QByteArray(ctx) << QByteArray(src) << QByteArray(dis)
                            << QString::fromUtf8(expected ? expected : src);
    };
    // An unknown disambiguation falls back to the plain entry; a known one never does.
    row("object falls back", "MainWindow", " loaded", "object", " загружен");
    // Russian inflects "loaded" by gender and number: "загружен" for an object, "загружена" for a
    // texture, "загружены" for settings. Falling back to the plain entry here would give the wrong
    // form.
    row("texture keeps its own", "MainWindow", " loaded", "texture", " загружена");
    // The fallback isn't tied to one context: GLWidget has "Warning" without a disambiguation, and
    // that entry answers.
    row("unknown disambiguation elsewhere", "GLWidget", "Warning", "dialog title", "Внимание");
    // One character off, or the wrong context: English stays.
    row("missing trailing blank", "MainWindow", "Can't open", "", nullptr);
    // The entries for this word start with a blank because the text is appended to a file name.
    // Without the blank there is no such key.
    row("missing leading blank", "MainWindow", "loaded", "", nullptr);
    // The form's source ends in a blank, "Load texture... ", even though its translation does not.
    row("form text without its blank", "MainWindowClass", "Load texture...", "", nullptr);
    // Matching is case-sensitive.
    row("capital letter", "MainWindow", " Loaded", "", nullptr);
    row("extra blank", "GLWidget", "Warning ", "", nullptr);
    // The catalogue has "version: " with a trailing blank, ready for the number to follow.
    row("version without blank", "about", "version:", "", nullptr);
    // The size in the surrounding markup belongs to the key as well. Speed is listed at 10pt, so
    // changing the font in the form is enough to lose the translation, although the visible word
    // is the same.
    row("caption body at 9 pt", "MainWindowClass", CAPTION("9", "", "Speed"), "", nullptr);
    // Settings is listed with align="center" in its paragraph; this one has a bare <p>.
    row("caption not centred", "MainWindowClass", CAPTION("10", "", "Settings"), "", nullptr);
    // Written out in full because CAPTION puts a blank behind the opening quote of the body's
    // style. That single blank is the sole difference from the listed caption for Speed.
    row("caption one space short", "MainWindowClass",
        "<html><head/><body style=\"font-family:'Ubuntu'; font-size:10pt; font-weight:400; font-style:normal;\">"
        "<p><span style=\" font-size:8pt;\">Speed</span></p></body></html>",
        "", nullptr);
    // "Start" exists under MainWindow and MainWindowClass, but the context isn't widened to find
    // it.
    row("other context", "GLWidget", "Start", "", nullptr);
    // The reverse case: "Stop" is listed for MainWindow and not for the form.
    row("window text in form context", "MainWindowClass", "Stop", "", nullptr);
    // Shows that the two catalogues stay apart even though both are installed: this text is listed
    // under QColorDialog.
    row("toolkit text in program context", "MainWindow", "Select Color", "", nullptr);
    // The listed button texts are "OK" and "&OK", neither of which equals "Ok".
    row("button text case", "QPlatformTheme", "Ok", "", nullptr);
}

void TstTranslations::nearMisses()
{
    // QFETCH reads from the row of the test function being run, so inside this call it gets the
    // rows of nearMisses_data(). Column names and types must therefore stay the same in both data
    // slots. A failure is reported for nearMisses().
    catalogue();
}

// Names a widget or action of the generated form, the property to read and the text expected
// there, so that a renamed object or a changed source text in the form is noticed.
void TstTranslations::mainForm_data()
{
    QTest::addColumn<QString>("object");
    // Either a real Qt property or the made-up name "@visible", which mainForm() replaces by the
    // text property without its markup. Captions use it because their raw text is a whole HTML
    // document.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    // Object and property names are plain ASCII, while the expected text needs fromUtf8() for its
    // Cyrillic letters and other signs.
    auto row = [](const char *obj, const char *prop, const char *expected) {
        QTest::addRow("%s %s", obj, prop) << QString(obj) << QByteArray(prop) << QString::fromUtf8(expected);
    };
    // The window itself is the one object that isn't a child of the window, so mainForm() handles
    // this row separately.
    row("MainWindowClass", "windowTitle", "Kvelta");
    row("label_7", "@visible", "Главные моменты инерции");
    row("label_2", "@visible", "Угловая скорость, рад/с");
    row("label", "@visible", "Настройки");
    row("label_11", "@visible", "Итерации/кадр");
    row("label_6", "@visible", "Скорость");
    row("Ell", "text", "Эллипсоид инерции");
    row("Draw", "text", "Рисуй линии");
    row("pushButton", "text", "Старт");
    row("save", "toolTip", "сохранить настройки");
    row("delete_2", "toolTip", "удалить настройку");
    row("actionLoad_triangulated_OBJ", "text", "Загрузить 3D-объект (триангул.)...");
    row("actionLoad_texture", "text", "Загрузить текстуру...");
    row("actionExport_as_image", "text", "Экспорт картинки...");
    row("actionExport_video", "text", "Экспорт видео…");
    row("actionExport_lines_as_OBJ", "text", "Экспорт линий в OBJ...");
    row("actionE_xit", "text", "&Выход");
    row("actionBackground_color", "text", "Цвет фона...");
    row("actionLine_width", "text", "Ширина линий...");
    row("actionLoad_settings_file", "text", "Открыть файл настроек...");
    row("action_Info", "text", "&Инфо");
    row("menu_File", "title", "&Файл");
    row("menuSettings", "title", "&Настройки");
    row("menuHelp", "title", "&Справка");
    row("menuSimulation", "title", "&Моделирование");
    row("actionMotionClassic", "text", "Классическое (явный метод Эйлера)");
    row("actionMotionExact", "text", "Точное");
    row("actionExactGhost", "text", "Показывать точное движение призраком");
    // This tooltip is a MainWindowClass text of its own and is checked apart from the visible
    // caption for iterations, which belongs to label_11.
    row("iterPerFrame", "toolTip",
        "Подшаги явного метода Эйлера на кадр. В точном режиме они ничего не меняют в движении.");
    // Fixed texts stay as they are.
    row("label_8", "@visible", "IX");
    row("label_10", "@visible", "IZ");
    row("label_3", "@visible", "ωX");
    row("label_5", "@visible", "ωZ");
    row("xb", "text", "X");
    // The same two buttons appear above with translated tooltips; their one-character faces are
    // the same in both languages.
    row("save", "text", "+");
    row("delete_2", "text", "–");
}

void TstTranslations::mainForm()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    // Every row builds a form of its own on a bare QMainWindow. The texts thus come from the
    // generated code alone, with nothing changed by the logic of the program's window.
    QMainWindow window;
    Ui_MainWindowClass ui;
    // setupUi() ends by setting the texts through the translators, so they have to be installed by
    // now. It also gives the window its object name, which the next lines use.
    ui.setupUi(&window);
    // findChild() searches below the window and doesn't consider the window itself, hence the
    // comparison of names first. Searching for QObject finds actions as well as widgets.
    QObject *o = object == window.objectName() ? &window : window.findChild<QObject *>(object);
    // A name that is no longer in the form stops the row here, before the pointer is used.
    QVERIFY(o);
    const QString actual =
        property == "@visible" ? visible(o->property("text").toString()) : o->property(property).toString();
    // Reading a property that doesn't exist gives an empty text, so a misspelt property fails here
    // as well.
    QCOMPARE(actual, expected);
}

// A language change re-runs retranslateUi; the form then follows the installed translators.
void TstTranslations::retranslateFollowsTranslator()
{
    // Starts from English by taking out the program's catalogue alone. The shared translator is
    // only detached, not unloaded, and can be installed again below.
    QCoreApplication::removeTranslator(&program);
    QMainWindow window;
    Ui_MainWindowClass ui;
    ui.setupUi(&window);
    QCOMPARE(visible(ui.label_7->text()), QString("Principal moments of inertia"));
    // The English text shows its trailing blank and the Russian one below has none, so the two
    // comparisons also show that the whole string was exchanged.
    QCOMPARE(ui.actionLoad_texture->text(), QString("Load texture... "));

    // Serves the rest of this test and also restores the state that initTestCase() set up, on
    // which aboutDialog() and messageBoxOk() depend.
    QCoreApplication::installTranslator(&program);
    // Installing a translator doesn't alter texts already set. A bare QMainWindow has no handler
    // that reacts to the language change, so the test makes the call itself.
    ui.retranslateUi(&window);
    QCOMPARE(visible(ui.label_7->text()), QString::fromUtf8("Главные моменты инерции"));
    QCOMPARE(ui.actionLoad_texture->text(), QString::fromUtf8("Загрузить текстуру..."));
}

// Checks the dialog in three stages: the exact text in the label, the words of two paragraphs
// after the markup is removed, and finally the layout against the English text. The last stage
// notices a translation that reads well but lost a bold piece or the picture.
void TstTranslations::aboutDialog()
{
    about dlg;
    // The version macro is a string literal, so it joins the prefix at compile time. The title is
    // made of the translated "version: " and the number.
    QCOMPARE(dlg.windowTitle(), QString::fromUtf8("версия: " KVELTA_VERSION));
    // Found by its object name, as the form's members aren't used here.
    QLabel *label = dlg.findChild<QLabel *>("label");
    QVERIFY(label);
    QCOMPARE(label->text(), QString::fromUtf8(kAboutRu));
    // The translation changes the address as well as the words, so that Russian readers reach the
    // article in their language.
    QVERIFY(label->text().contains("<a href=\"https://ru.wikipedia.org/wiki/"));

    QTextDocument ru, en;
    ru.setHtml(label->text());
    en.setHtml(QString::fromUtf8(kAboutEn));
    const QStringList paragraphs = ru.toPlainText().split('\n');
    // The six paragraphs are the name, the keys, an empty line, the sentence with the link,
    // another empty line and the picture. The size is checked before the indexes 1 and 3 are used.
    QCOMPARE(paragraphs.size(), 6);
    // The sentence is spread over nine spans in the markup. Comparing the joined text shows blanks
    // lost or doubled at the seams, and the blank at the end belongs to the last span.
    QCOMPARE(paragraphs[1],
             QString::fromUtf8(
                 "Используйте стрелки (↑↓) в окне 3D просмотра чтобы увеличить/уменьшить объект. X,Y,Z для "
                 "поворотов вокруг стационарных осей, U,V,W для поворотов вокруг локальных осей объекта. Пробел для "
                 "сброса/паузы. "));
    QCOMPARE(paragraphs[3], QString::fromUtf8("Расчеты поворотов с использованием уравнений Эйлера"));

    // Same structure as the English text: paragraph by paragraph the same alignment, and the
    // same sequence of bold, plain, linked and picture pieces.
    auto shape = [](const QTextDocument &doc) {
        // One string per paragraph: its alignment, then a letter and the start of the font name
        // for every piece. The bold name in the first, justified paragraph gives "8:BSans ". The
        // words themselves are left out, which is what makes two languages comparable.
        QStringList out;
        for (QTextBlock b = doc.begin(); b != doc.end(); b = b.next()) {
            // The alignment is written as the number of Qt's flag: 8 for justified, 4 for
            // horizontally centred.
            QString s = QString::number(int(b.blockFormat().alignment())) + ':';
            // A fragment is a run of characters with one format, so its length doesn't matter. The
            // paragraph about the keys gives nine pieces in both languages, plain and bold in
            // turn, beginning and ending with plain.
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                // The order of the questions decides: a picture counts as a picture even inside a
                // link, and a link as a link whatever its weight. Only then are bold and plain
                // told apart; the weight 600 in the texts lies above Normal.
                s += f.isImageFormat() ? 'I' : f.isAnchor() ? 'A' : f.fontWeight() > QFont::Normal ? 'B' : 'n';
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
                // Qt 6 keeps a list of families in the format. value(0) gives an empty string if
                // the list is empty, where an index would be out of range. Four letters are enough
                // to tell "Sans" from "Ubun".
                s += f.fontFamilies().toStringList().value(0).left(4) + ' ';
#else
                s += f.fontFamily().left(4) + ' ';
#endif
            }
            out << s;
        }
        return out;
    };
    // The lists differ if a paragraph is missing as well as if one has other pieces, so the count
    // needs no check of its own.
    QCOMPARE(shape(ru), shape(en));
}

// Lists for each standard button the text that the platform theme should show. Some have a
// mnemonic and some don't, because the catalogue holds both "Yes" and "&Yes": the expected "&Да"
// shows that the theme asks for the second, while "Закрыть" shows the plain "Close" in use.
void TstTranslations::standardButtons_data()
{
    // The button travels as an int and is cast back to the enumeration in standardButtons().
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("expected");
    const struct {
        QDialogButtonBox::StandardButton button;
        // The name labels the row in the test log; the text is the expected Russian caption in
        // UTF-8.
        const char *name, *text;
    } rows[] = {
        {QDialogButtonBox::Ok, "Ok", "ОК"},
        {QDialogButtonBox::Save, "Save", "Сохранить"},
        {QDialogButtonBox::SaveAll, "SaveAll", "Сохранить все"},
        {QDialogButtonBox::Open, "Open", "Открыть"},
        {QDialogButtonBox::Yes, "Yes", "&Да"},
        {QDialogButtonBox::YesToAll, "YesToAll", "Да для &всех"},
        {QDialogButtonBox::No, "No", "&Нет"},
        {QDialogButtonBox::NoToAll, "NoToAll", "Н&ет для всех"},
        {QDialogButtonBox::Abort, "Abort", "Прервать"},
        {QDialogButtonBox::Retry, "Retry", "Повторить"},
        {QDialogButtonBox::Ignore, "Ignore", "Пропустить"},
        {QDialogButtonBox::Close, "Close", "Закрыть"},
        {QDialogButtonBox::Cancel, "Cancel", "Отмена"},
        {QDialogButtonBox::Discard, "Discard", "Отклонить"},
        {QDialogButtonBox::Help, "Help", "Справка"},
        {QDialogButtonBox::Apply, "Apply", "Применить"},
        {QDialogButtonBox::Reset, "Reset", "Сбросить"},
        {QDialogButtonBox::RestoreDefaults, "RestoreDefaults", "Восстановить значения"},
    };
    for (const auto &r : rows) QTest::newRow(r.name) << int(r.button) << QString::fromUtf8(r.text);
}

// The buttons of message boxes, input dialogs and the colour dialog take their texts from
// the platform theme, which looks them up in the toolkit catalogue.
void TstTranslations::standardButtons()
{
    QFETCH(int, button);
    QFETCH(QString, expected);
    // The box is never shown. Its button gets the text as soon as it is added, and the box owns
    // the button and deletes it.
    QDialogButtonBox box;
    // The integer comes from a real enumeration value in the data slot, so the cast gives back the
    // same button.
    QPushButton *b = box.addButton(QDialogButtonBox::StandardButton(button));
    QVERIFY(b);
    QCOMPARE(b->text(), expected);
}

// Runs a real message box from opening to closing. QMessageBox::warning() doesn't return until the
// box is closed, so a timer inside the box's own event loop has to read the texts and press the
// button.
void TstTranslations::messageBoxOk()
{
    // Filled by the timer while the box is open and compared after it has closed. Both stay empty
    // if the box was never seen, and the comparisons then fail.
    QString okText, title;
    QTimer poll;
    // A repeating timer and not a single shot: a tick that comes before the box is the active
    // modal widget does nothing, and the next one tries again 50 ms later.
    poll.setInterval(50);
    // Capturing by reference works because the timer and both strings are locals of this function,
    // which is still waiting in warning() when the lambda runs.
    connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null when there is no modal widget or when it is of another class, so
        // such ticks are passed over.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
                // The text has to be read before the click, since the click closes the box.
                okText = ok->text();
                ok->click();
            } else {
                // Closes a box without an OK button, so the test goes on to a failed comparison
                // and doesn't wait for ever.
                box->done(0);
            }
        }
    });
    // Has to come before warning(), which blocks until the box is closed.
    poll.start();
    QMessageBox::warning(nullptr, lookup("MainWindow", "Warning", ""), lookup("MainWindow", "Nothing to export", ""));
    QCOMPARE(title, QString::fromUtf8("Внимание"));
    QCOMPARE(okText, QString::fromUtf8("ОК"));
    // Cyrillic О and Latin O look the same on screen and in this source, so the letter is checked
    // by its code too. That also covers the literal in the comparison above. The index is valid
    // because that comparison has already shown a text that isn't empty.
    QCOMPARE(okText.at(0).unicode(), ushort(0x041E)); // Cyrillic O, not Latin
}

// Every text that the colour dialog shows comes from the catalogue.
void TstTranslations::colorDialog()
{
    // placeholder
    QColorDialog dlg(Qt::black);
    // A native dialog would be drawn by the desktop, with its own texts and no Qt widgets to look
    // through.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    QCOMPARE(dlg.windowTitle(), QString::fromUtf8("Выбор цвета"));
    dlg.show();
    // The loop below skips widgets that aren't visible, so it must not start before the window is
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // Matches one letter of the basic Cyrillic block, U+0400 to U+04FF. One such letter is enough
    // to count a text as translated, since some keep Latin parts.
    const QRegularExpression cyrillic("[\\x{0400}-\\x{04FF}]");
    QStringList shown;
    for (QWidget *w : dlg.findChildren<QWidget *>()) {
        // Hidden widgets are passed over, because the test is about what a user sees.
        if (!w->isVisible()) continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        // Widgets that are neither label nor button leave the text empty and drop out here.
        // "&HTML:" is the same in both languages, so it has no Cyrillic letter to find.
        if (text.trimmed().isEmpty() || text == "&HTML:") continue;
        shown << text;
        QVERIFY2(text.contains(cyrillic), qPrintable("untranslated: " + text));
    }
    // The loop above judges the texts that are there and can't notice one that is absent. This
    // list names texts that must have been among them, including two buttons whose captions come
    // from the standard button texts.
    for (const char *t : {"&Красный:", "&Зелёный:", "С&иний:", "&Тон:", "&Основные цвета", "ОК", "Отмена",
                          "&Добавить к пользовательским цветам", "&Выбрать цвет с экрана"})
        QVERIFY2(shown.contains(QString::fromUtf8(t)), t);
}

// Written out in place of Qt Test's ready-made main function, because the environment variable has
// to be set before the application object exists: the platform theme is chosen while that object
// is being built.
int main(int argc, char *argv[])
{
    // Qt 5 takes standard button texts from the platform theme; the generic one asks the
    // catalogue. Desktop themes (GTK, KDE) would bring their own texts.
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
    QApplication app(argc, argv);
    // Makes font sizes independent of the screen's real resolution, so the widgets come out alike
    // on different machines.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Created after the application and so destroyed before it, which means the translators it
    // holds go away while the application still exists.
    TstTranslations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
