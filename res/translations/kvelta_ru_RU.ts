<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>BodyShape</name>
    <message>
        <source>no triangles</source>
        <translation>нет треугольников</translation>
    </message>
    <message>
        <source>a triangle names vertex %1, which does not exist</source>
        <translation>треугольник ссылается на несуществующую вершину %1</translation>
    </message>
    <message>
        <source>vertex %1 has a coordinate that is not a finite number</source>
        <translation>у вершины %1 координата не является конечным числом</translation>
    </message>
    <message>
        <source>a triangle names vertex %1 twice</source>
        <translation>треугольник дважды ссылается на вершину %1</translation>
    </message>
    <message>
        <source>not closed: edge %1–%2 belongs to 1 triangle</source>
        <translation>поверхность не замкнута: ребро %1–%2 принадлежит одному треугольнику</translation>
    </message>
    <message>
        <source>edge %1–%2 is shared by %3 triangles</source>
        <translation>ребро %1–%2 принадлежит нескольким треугольникам (%3)</translation>
    </message>
    <message>
        <source>not consistently wound: edge %1–%2 runs the same way in both its triangles</source>
        <translation>треугольники обходятся несогласованно: ребро %1–%2 проходится в одну сторону в обоих своих треугольниках</translation>
    </message>
    <message>
        <source>flat: it encloses no volume</source>
        <translation>плоская: не ограничивает никакого объёма</translation>
    </message>
    <message>
        <source>Volume %1
Size %2 × %3 × %4
Principal moments of inertia %5, %6, %7 (density 1)</source>
        <translation>Объём %1
Размеры %2 × %3 × %4
Главные моменты инерции %5, %6, %7 (при плотности 1)</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Show the version and exit.</source>
        <translation>Показать версию и выйти.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Показать эту справку и выйти.</translation>
    </message>
    <message>
        <source>Simulates the torque-free rotation of a rigid body and shows it in 3D.</source>
        <translation>Моделирует свободное вращение твёрдого тела и показывает его в 3D.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Неожиданный аргумент «%1».</translation>
    </message>
    <message>
        <source>Find and fit the tosses in the gyroscope recordings given as arguments, print them as CSV and exit.</source>
        <translation>Найти и подогнать броски в записях гироскопа, данных аргументами, вывести их в CSV и выйти.</translation>
    </message>
    <message>
        <source>With --tosses: fix the principal moments along the sensor&apos;s x, y, z and fit only the rest.</source>
        <translation>С --tosses: задать главные моменты вдоль осей x, y, z датчика и подгонять только остальное.</translation>
    </message>
    <message>
        <source>Gyroscope recordings, with --tosses.</source>
        <translation>Записи гироскопа, с --tosses.</translation>
    </message>
    <message>
        <source>--moments goes with --tosses.</source>
        <translation>--moments используется вместе с --tosses.</translation>
    </message>
    <message>
        <source>With --tosses: fit an air-drag torque in the flight as well; the moments, w0 and rms are then that fit&apos;s.</source>
        <translation>С --tosses: подгонять также момент сопротивления воздуха в полёте; моменты, w0 и rms тогда берутся из этой подгонки.</translation>
    </message>
    <message>
        <source>--drag goes with --tosses.</source>
        <translation>--drag используется вместе с --tosses.</translation>
    </message>
    <message>
        <source>--tosses needs at least one recording.</source>
        <translation>--tosses требует хотя бы одну запись.</translation>
    </message>
    <message>
        <source>--moments takes three positive numbers: A,B,C.</source>
        <translation>--moments принимает три положительных числа: A,B,C.</translation>
    </message>
</context>
<context>
    <name>GLWidget</name>
    <message>
        <source>Can&apos;t open </source>
        <translation>Не могу открыть </translation>
    </message>
    <message>
        <source>Can&apos;t write to </source>
        <translation>Не могу писать в </translation>
    </message>
    <message>
        <source>Not enough memory to load </source>
        <translation>Не хватает памяти, чтобы загрузить </translation>
    </message>
    <message>
        <source>The graphics driver offers no OpenGL with the legacy functions (compatibility profile) that the 3D view draws with; it got OpenGL %1. The view will stay empty.</source>
        <translation>Графический драйвер не предоставляет OpenGL с устаревшими функциями (профиль совместимости), которыми рисует окно 3D просмотра; получен OpenGL %1. Окно просмотра останется пустым.</translation>
    </message>
    <message>
        <source>exact motion (ghost)</source>
        <translation>точное движение (призрак)</translation>
    </message>
    <message>
        <source>angular momentum L</source>
        <translation>момент импульса L</translation>
    </message>
    <message>
        <source>angular velocity ω</source>
        <translation>угловая скорость ω</translation>
    </message>
    <message>
        <source>Poinsot&apos;s ellipsoid</source>
        <translation>эллипсоид инерции</translation>
    </message>
    <message>
        <source>polhode (on the ellipsoid)</source>
        <translation>полодия (на эллипсоиде)</translation>
    </message>
    <message>
        <source>point of contact</source>
        <translation>точка касания</translation>
    </message>
    <message>
        <source>invariable plane</source>
        <translation>неизменная плоскость</translation>
    </message>
    <message>
        <source>herpolhode (on the plane)</source>
        <translation>герполодия (на плоскости)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Внимание</translation>
    </message>
</context>
<context>
    <name>GyroRecording</name>
    <message>
        <source>Pick the time column and the three angular velocity columns.</source>
        <translation>Выберите столбец времени и три столбца угловой скорости.</translation>
    </message>
    <message>
        <source>Line %1 is longer than %2 characters.</source>
        <translation>Строка %1 длиннее %2 символов.</translation>
    </message>
    <message>
        <source>Line %1: the header names %2 columns, the chosen ones need %3.</source>
        <translation>Строка %1: в заголовке %2 столбцов, а выбранным нужно %3.</translation>
    </message>
    <message>
        <source>Line %1: %2 columns where %3 are needed.</source>
        <translation>Строка %1: %2 столбцов, а нужно %3.</translation>
    </message>
    <message>
        <source>Line %1, column %2: “%3” is not a number.</source>
        <translation>Строка %1, столбец %2: «%3» — не число.</translation>
    </message>
    <message>
        <source>Line %1: a value that is not a finite number; the row is left out.</source>
        <translation>Строка %1: значение не является конечным числом; строка пропущена.</translation>
    </message>
    <message>
        <source>Line %1: the time goes back from %2 s to %3 s.</source>
        <translation>Строка %1: время идёт назад с %2 с до %3 с.</translation>
    </message>
    <message>
        <source>Line %1: the time %2 s repeats; the row is left out.</source>
        <translation>Строка %1: время %2 с повторяется; строка пропущена.</translation>
    </message>
    <message>
        <source>Line %1: %2 s without samples before this row.</source>
        <translation>Строка %1: перед ней %2 с без отсчётов.</translation>
    </message>
    <message>
        <source>The file is empty.</source>
        <translation>Файл пуст.</translation>
    </message>
    <message>
        <source>Line %1: the last row is cut short; it is left out.</source>
        <translation>Строка %1: последняя строка обрезана; она пропущена.</translation>
    </message>
    <message>
        <source>The file holds fewer than two samples.</source>
        <translation>В файле меньше двух отсчётов.</translation>
    </message>
    <message>
        <source>… and %1 more like these.</source>
        <translation>… и ещё %1 таких же.</translation>
    </message>
    <message>
        <source>Line 1: no header naming the time and angular velocity columns.</source>
        <translation>Строка 1: нет заголовка с названиями столбцов времени и угловой скорости.</translation>
    </message>
    <message>
        <source>Line 1: no “Time (s)” and “Gyroscope x/y/z (rad/s)” columns.</source>
        <translation>Строка 1: нет столбцов «Time (s)» и «Gyroscope x/y/z (rad/s)».</translation>
    </message>
    <message>
        <source>Can&apos;t open the file: %1</source>
        <translation>Не удаётся открыть файл: %1</translation>
    </message>
    <message>
        <source>The zip archive can&apos;t be read.</source>
        <translation>Не удаётся прочитать zip-архив.</translation>
    </message>
    <message>
        <source>The zip archive holds no “Raw Data.csv”.</source>
        <translation>В zip-архиве нет «Raw Data.csv».</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Written: %1</source>
        <translation>Записано: %1</translation>
    </message>
    <message>
        <source>Preset “%1” names no body: its moments are the typed ones, not those of the body&apos;s shape</source>
        <translation>Набор «%1» не называет тела: его моменты инерции введены вручную, а не взяты из формы тела</translation>
    </message>
    <message>
        <source>; the typed moments stay, the mesh is centred and scaled to the view</source>
        <translation>; введённые моменты остаются, сетка отцентрирована и вписана в окно просмотра</translation>
    </message>
    <message>
        <source>Moments from the body&apos;s shape</source>
        <translation>Моменты инерции по форме тела</translation>
    </message>
    <message>
        <source>. Moments not from the shape: %1</source>
        <translation>. Моменты инерции не по форме: %1</translation>
    </message>
    <message>
        <source>; moments from its shape</source>
        <translation>; моменты инерции — по его форме</translation>
    </message>
    <message>
        <source>; it was wound inside out and has been turned</source>
        <translation>; его треугольники были обращены внутрь, он вывернут обратно</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Angular velocity plot</source>
        <translation>График угловой скорости</translation>
    </message>
    <message>
        <source>Angular momentum and velocity vectors</source>
        <translation>Векторы момента импульса и угловой скорости</translation>
    </message>
    <message>
        <source> loaded</source>
        <translation> загружен</translation>
    </message>
    <message>
        <source> loaded</source>
        <comment>settings</comment>
        <translation> загружены</translation>
    </message>
    <message>
        <source> loaded</source>
        <comment>texture</comment>
        <translation> загружена</translation>
    </message>
    <message>
        <source>3D Objects *.obj (*.obj);;All files (*.*)</source>
        <translation>3D объекты *.obj (*.obj);;Все файлы (*.*)</translation>
    </message>
    <message>
        <source>Can&apos;t open </source>
        <translation>Не могу открыть </translation>
    </message>
    <message>
        <source>Can&apos;t write settings to </source>
        <translation>Не могу записать настройки в </translation>
    </message>
    <message>
        <source>Can&apos;t write to </source>
        <translation>Не могу писать в </translation>
    </message>
    <message>
        <source>Can&apos;t render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver&apos;s limits.</source>
        <translation>Не могу создать картинку %1 × %1 пикселей: не хватает памяти или превышены возможности графического драйвера.</translation>
    </message>
    <message>
        <source>Export as image</source>
        <translation>Экспорт картинки</translation>
    </message>
    <message>
        <source>Export lines as OBJ</source>
        <translation>Экспорт линий в OBJ</translation>
    </message>
    <message>
        <source>Export options</source>
        <translation>Настройки экспорта</translation>
    </message>
    <message>
        <source>Images (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.tiff *.xbm *.xpm);;All files (*.*)</source>
        <translation>Картинки (*.bmp *.gif *.jpg *.jpeg *.png *.pbm *.pgm *.ppm *.tiff *.xbm *.xpm);;Все файлы (*.*)</translation>
    </message>
    <message>
        <source>Images *.png (*.png)</source>
        <translation>Картинки *.png (*.png)</translation>
    </message>
    <message>
        <source>Line width</source>
        <translation>Ширина линий</translation>
    </message>
    <message>
        <source>Not a settings file: </source>
        <translation>Это не файл настроек: </translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
    <message>
        <source>Replace file</source>
        <translation>Замена файла</translation>
    </message>
    <message>
        <source>Nothing to export</source>
        <translation>Нечего экспортировать</translation>
    </message>
    <message>
        <source>Open settings file</source>
        <translation>Выберите файл настроек</translation>
    </message>
    <message>
        <source>Open triangulated OBJ</source>
        <translation>Загрузить триангулированный OBJ</translation>
    </message>
    <message>
        <source>Pixels:</source>
        <translation>Пикселей:</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Возврат</translation>
    </message>
    <message>
        <source>Select image for texture</source>
        <translation>Выберите картинку для текстуры</translation>
    </message>
    <message>
        <source>Settings *.ini (*.ini);;All files (*.*)</source>
        <translation>Настройки *.ini (*.ini);;Все файлы (*.*)</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>The preset table is full (%1 presets). Delete a preset before adding another.</source>
        <translation>Таблица настроек заполнена (%1 наборов). Удалите один из наборов, прежде чем добавить новый.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Width in pixels:</source>
        <translation>Ширина в пикселях:</translation>
    </message>
    <message>
        <source>object </source>
        <translation>объект </translation>
    </message>
    <message>
        <source>settings </source>
        <translation>настройки </translation>
    </message>
    <message>
        <source>texture </source>
        <translation>текстура </translation>
    </message>
    <message>
        <source>Exact motion: every moment of inertia must be positive; the body holds still.</source>
        <translation>Точное движение: все моменты инерции должны быть положительными; тело стоит на месте.</translation>
    </message>
    <message>
        <source>Exact motion: the angular velocity is too large; the body holds still.</source>
        <translation>Точное движение: слишком большая угловая скорость; тело стоит на месте.</translation>
    </message>
    <message>
        <source>Replace presets</source>
        <translation>Замена наборов</translation>
    </message>
    <message>
        <source>Replace %1 with %2 in %3?</source>
        <translation>Заменить %1 на %2 из %3?</translation>
    </message>
    <message numerus="yes">
        <source>the %n preset(s)</source>
        <comment>replaced</comment>
        <translation>
            <numerusform>%n набор</numerusform>
            <numerusform>%n набора</numerusform>
            <numerusform>%n наборов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the %n preset(s)</source>
        <comment>imported</comment>
        <translation>
            <numerusform>%n набор</numerusform>
            <numerusform>%n набора</numerusform>
            <numerusform>%n наборов</numerusform>
        </translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>A preset name may not be empty, begin or end with a blank, or contain [ ] # = or a line break.</source>
        <translation>Имя набора не может быть пустым, начинаться или заканчиваться пробелом, содержать [ ] # = или перевод строки.</translation>
    </message>
    <message>
        <source>The program&apos;s data files were not found:
%1

Looked for in:
%2</source>
        <translation>Не найдены файлы данных программы:
%1

Искали в папках:
%2</translation>
    </message>
    <message>
        <source>No triangles in %1</source>
        <translation>Нет треугольников в %1</translation>
    </message>
    <message>
        <source>Not enough memory to load </source>
        <translation>Не хватает памяти, чтобы загрузить </translation>
    </message>
    <message>
        <source>Not an image: </source>
        <translation>Это не картинка: </translation>
    </message>
    <message>
        <source>No real body has these moments of inertia: %1 = %2 is more than %3 + %4 = %5.</source>
        <translation>Ни у одного реального тела нет таких моментов инерции: %1 = %2 больше, чем %3 + %4 = %5.</translation>
    </message>
    <message>
        <source>The integration became unstable: lower Speed or raise Iterations/frame</source>
        <translation>Интегрирование стало неустойчивым: уменьшите Скорость или увеличьте Итерации/кадр</translation>
    </message>
    <message>
        <source>Export video</source>
        <translation>Экспорт видео</translation>
    </message>
    <message>
        <source>MP4 video *.mp4 (*.mp4)</source>
        <translation>Видео MP4 *.mp4 (*.mp4)</translation>
    </message>
    <message>
        <source>WebM video *.webm (*.webm)</source>
        <translation>Видео WebM *.webm (*.webm)</translation>
    </message>
    <message>
        <source>Animated GIF *.gif (*.gif)</source>
        <translation>Анимированный GIF *.gif (*.gif)</translation>
    </message>
    <message>
        <source>Frame %1 of %2</source>
        <translation>Кадр %1 из %2</translation>
    </message>
    <message>
        <source>Frame %1 of %2, %3 left</source>
        <translation>Кадр %1 из %2, осталось %3</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Video export cancelled</source>
        <translation>Экспорт видео отменён</translation>
    </message>
    <message>
        <source>Open gyroscope recording</source>
        <translation>Открыть запись гироскопа</translation>
    </message>
    <message>
        <source>Recordings (*.zip *.csv *.txt *.tsv);;All files (*)</source>
        <translation>Записи (*.zip *.csv *.txt *.tsv);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Columns of %1</source>
        <translation>Столбцы файла %1</translation>
    </message>
    <message>
        <source>Can't read the gyroscope recording %1:
%2</source>
        <translation>Не удалось прочитать запись гироскопа %1:
%2</translation>
    </message>
    <message>
        <source>A preset named “%1” exists already: choose another name.</source>
        <translation>Набор «%1» уже есть: выберите другое название.</translation>
    </message>
</context>
<context>
    <name>MainWindowClass</name>
    <message>
        <source>Kvelta</source>
        <translation>Kvelta</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Principal moments of inertia&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Главные моменты инерции&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Poinsot&apos;s ellipsoid</source>
        <translation>Эллипсоид инерции</translation>
    </message>
    <message>
        <source>Draw lines</source>
        <translation>Рисуй линии</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Angular velocity, rad/s&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Угловая скорость, рад/с&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Settings&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p align=&quot;center&quot;&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Настройки&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>save settings</source>
        <translation>сохранить настройки</translation>
    </message>
    <message>
        <source>delete settings</source>
        <translation>удалить настройку</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:11pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Iterations/frame&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:11pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Итерации/кадр&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Speed&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;&lt;p&gt;&lt;span style=&quot; font-size:8pt;&quot;&gt;Скорость&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Старт</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Настройки</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Load triangulated OBJ...</source>
        <translation>Загрузить 3D-объект (триангул.)...</translation>
    </message>
    <message>
        <source>Load texture... </source>
        <translation>Загрузить текстуру...</translation>
    </message>
    <message>
        <source>Export as image...</source>
        <translation>Экспорт картинки...</translation>
    </message>
    <message>
        <source>Export lines as OBJ...</source>
        <translation>Экспорт линий в OBJ...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>Background color...</source>
        <translation>Цвет фона...</translation>
    </message>
    <message>
        <source>Line width...</source>
        <translation>Ширина линий...</translation>
    </message>
    <message>
        <source>Load settings file...</source>
        <translation>Открыть файл настроек...</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Инфо</translation>
    </message>
    <message>
        <source>Si&amp;mulation</source>
        <translation>&amp;Моделирование</translation>
    </message>
    <message>
        <source>Classic (explicit Euler)</source>
        <translation>Классическое (явный метод Эйлера)</translation>
    </message>
    <message>
        <source>Runge–Kutta 4</source>
        <translation>Рунге–Кутта 4</translation>
    </message>
    <message>
        <source>Implicit midpoint (keeps energy and momentum)</source>
        <translation>Неявная средняя точка (сохраняет энергию и момент)</translation>
    </message>
    <message>
        <source>Exact</source>
        <translation>Точное</translation>
    </message>
    <message>
        <source>Show the exact motion as a ghost</source>
        <translation>Показывать точное движение призраком</translation>
    </message>
    <message>
        <source>Explicit Euler sub-steps per frame. In Exact mode they change nothing of the motion.</source>
        <translation>Подшаги явного метода Эйлера на кадр. В точном режиме они ничего не меняют в движении.</translation>
    </message>
    <message>
        <source>Export video…</source>
        <translation>Экспорт видео…</translation>
    </message>
    <message>
        <source>Open &amp;gyroscope recording…</source>
        <translation>Открыть запись &amp;гироскопа…</translation>
    </message>
</context>
<context>
    <name>PlotWindow</name>
    <message>
        <source>Angular velocity plot</source>
        <translation>График угловой скорости</translation>
    </message>
    <message>
        <source>Export data as CSV…</source>
        <translation>Экспорт данных в CSV…</translation>
    </message>
    <message>
        <source>drift since start, ppm</source>
        <translation>дрейф от старта, ppm</translation>
    </message>
    <message>
        <source>drift since start, %</source>
        <translation>дрейф от старта, %</translation>
    </message>
    <message>
        <source>Export data as CSV</source>
        <translation>Экспорт данных в CSV</translation>
    </message>
    <message>
        <source>CSV files *.csv (*.csv);;All files (*.*)</source>
        <translation>Файлы CSV *.csv (*.csv);;Все файлы (*.*)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Can't write to </source>
        <translation>Не могу писать в </translation>
    </message>
    <message>
        <source>off the exact motion, degrees</source>
        <translation>отклонение от точного, °</translation>
    </message>
    <message>
        <source>off the exact motion</source>
        <translation>отклонение от точного движения</translation>
    </message>
    <message>
        <source>ω as on the panel, rad/s</source>
        <translation>ω как на панели, рад/с</translation>
    </message>
    <message>
        <source>time of the panel&apos;s motion (clock × Speed), s</source>
        <translation>время движения на панели (часы × Скорость), с</translation>
    </message>
</context>
<context>
    <name>PhasePortrait</name>
    <message>
        <source>Phase portrait</source>
        <translation>Фазовый портрет</translation>
    </message>
    <message>
        <source>Energy levels around the %1 axis</source>
        <translation>Уровни энергии вокруг оси %1</translation>
    </message>
    <message>
        <source>Separatrix</source>
        <translation>Сепаратриса</translation>
    </message>
    <message>
        <source>Angular momentum L and its path</source>
        <translation>Момент импульса L и его путь</translation>
    </message>
    <message>
        <source>|L| = %1</source>
        <translation>|L| = %1</translation>
    </message>
    <message>
        <source>The moments of inertia must all be positive.</source>
        <translation>Все моменты инерции должны быть положительными.</translation>
    </message>
    <message>
        <source>Equal moments: every direction of L is steady.</source>
        <translation>Моменты равны: любое направление L стационарно.</translation>
    </message>
    <message>
        <source>Drag to turn the sphere. Click to set the direction of L; double-click a pole for a spin about that axis.</source>
        <translation>Перетаскивайте, чтобы повернуть сферу. Щелчок задаёт направление L; двойной щелчок по полюсу — вращение вокруг этой оси.</translation>
    </message>
    <message>
        <source>Measured L path of the toss</source>
        <translation>Измеренный путь L броска</translation>
    </message>
</context>
<context>
    <name>PoinsotControls</name>
    <message>
        <source>Poinsot construction</source>
        <translation>Построение Пуансо</translation>
    </message>
    <message>
        <source>Show the body</source>
        <translation>Показывать тело</translation>
    </message>
    <message>
        <source>Phase portrait</source>
        <translation>Фазовый портрет</translation>
    </message>
</context>
<context>
    <name>ReplayBar</name>
    <message>
        <source>Play</source>
        <translation>Пуск</translation>
    </message>
    <message>
        <source>Play or pause the measured toss</source>
        <translation>Пуск или пауза измеренного броска</translation>
    </message>
    <message>
        <source>Time in the toss: drag to scrub</source>
        <translation>Время в броске: перетащите, чтобы перемотать</translation>
    </message>
    <message>
        <source>Slow motion:</source>
        <translation>Замедление:</translation>
    </message>
    <message>
        <source>Back to simulation</source>
        <translation>Назад к моделированию</translation>
    </message>
    <message>
        <source>1× (real time)</source>
        <translation>1× (реальное время)</translation>
    </message>
    <message>
        <source>½×</source>
        <translation>½×</translation>
    </message>
    <message>
        <source>¼×</source>
        <translation>¼×</translation>
    </message>
    <message>
        <source>⅒×</source>
        <translation>⅒×</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>%1 s of %2 s</source>
        <translation>%1 с из %2 с</translation>
    </message>
</context>
<context>
    <name>ReplayController</name>
    <message>
        <source>During a replay the body follows the recording</source>
        <translation>Во время воспроизведения тело движется по записи</translation>
    </message>
</context>
<context>
    <name>VideoEncoder</name>
    <message>
        <source>Can&apos;t write to %1: %2</source>
        <translation>Не могу писать в %1: %2</translation>
    </message>
    <message>
        <source>The %1 encoder failed: %2</source>
        <translation>Ошибка кодировщика %1: %2</translation>
    </message>
    <message>
        <source>No %1 encoder is available on this system</source>
        <translation>В этой системе нет кодировщика %1</translation>
    </message>
    <message>
        <source>Can&apos;t make a video of %1 × %2 pixels at %3 frames per second</source>
        <translation>Не могу создать видео %1 × %2 пикселей с частотой %3 кадров в секунду</translation>
    </message>
    <message>
        <source>%1 video needs an even width and height, not %2 × %3</source>
        <translation>Для видео %1 ширина и высота должны быть чётными, а не %2 × %3</translation>
    </message>
    <message>
        <source>A .%1 file can&apos;t hold %2 video</source>
        <translation>Файл .%1 не может содержать видео %2</translation>
    </message>
    <message>
        <source>A frame of %1 × %2 pixels does not fit a video of %3 × %4</source>
        <translation>Кадр %1 × %2 пикселей не подходит к видео %3 × %4</translation>
    </message>
</context>
<context>
    <name>VideoExportDialog</name>
    <message>
        <source>Export video</source>
        <translation>Экспорт видео</translation>
    </message>
    <message>
        <source>Length in simulated seconds:</source>
        <translation>Длительность в секундах моделирования:</translation>
    </message>
    <message>
        <source>Frames per second:</source>
        <translation>Кадров в секунду:</translation>
    </message>
    <message>
        <source>Width and height in pixels:</source>
        <translation>Ширина и высота в пикселях:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Формат:</translation>
    </message>
    <message>
        <source>MP4 (H.264)</source>
        <translation>MP4 (H.264)</translation>
    </message>
    <message>
        <source>WebM (VP9)</source>
        <translation>WebM (VP9)</translation>
    </message>
    <message>
        <source>Animated GIF</source>
        <translation>Анимированный GIF</translation>
    </message>
    <message>
        <source>The view pauses while the video is recorded and then goes on from the state the recording reached.</source>
        <translation>Пока записывается видео, просмотр стоит, а потом продолжается из состояния, которого достигла запись.</translation>
    </message>
    <message>
        <source>A GIF plays at most 50 frames per second</source>
        <translation>GIF показывает не больше 50 кадров в секунду</translation>
    </message>
    <message>
        <source>Frames: %1</source>
        <translation>Кадров: %1</translation>
    </message>
</context>
<context>
    <name>VideoRecorder</name>
    <message>
        <source>Can&apos;t render an image of %1 × %1 pixels: not enough memory or beyond the graphics driver&apos;s limits.</source>
        <translation>Не могу создать картинку %1 × %1 пикселей: не хватает памяти или превышены возможности графического драйвера.</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;Kvelta&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt;Use arrow keys (&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;↑↓&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt;) inside 3D view area for zoom. &lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;X,Y,Z&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt; for projection rotations, &lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;U,V,W&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt; for rotations along object&apos;s local axes. &lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;Spacebar&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt; to reset/pause. &lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px; -qt-paragraph-type:empty;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt;Calculations are made using the &lt;/span&gt;&lt;a href=&quot;https://en.wikipedia.org/wiki/Euler%27s_equations_(rigid_body_dynamics)&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; text-decoration: underline; color:#0000ff;&quot;&gt;Euler&apos;s equations&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px; -qt-paragraph-type:empty;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;center&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;img src=&quot;:/images/formula.png&quot; /&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body style=&quot; font-family:&apos;Ubuntu&apos;; font-size:10pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;Kvelta&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt;Используйте стрелки (&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;↑↓&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt;) в окне 3D просмотра чтобы увеличить/уменьшить объект. &lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;X,Y,Z&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt; для поворотов вокруг стационарных осей, &lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;U,V,W&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt; для поворотов вокруг локальных осей объекта. &lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; font-weight:600;&quot;&gt;Пробел&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt; для сброса/паузы. &lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px; -qt-paragraph-type:empty;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;;&quot;&gt;Расчеты поворотов с использованием &lt;/span&gt;&lt;a href=&quot;https://ru.wikipedia.org/wiki/%D0%A3%D1%80%D0%B0%D0%B2%D0%BD%D0%B5%D0%BD%D0%B8%D1%8F_%D0%AD%D0%B9%D0%BB%D0%B5%D1%80%D0%B0&quot;&gt;&lt;span style=&quot; font-family:&apos;Sans&apos;; text-decoration: underline; color:#0000ff;&quot;&gt;уравнений Эйлера&lt;/span&gt;&lt;/a&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin:0px; text-indent:0px; -qt-paragraph-type:empty;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;center&quot; style=&quot; margin:0px; text-indent:0px;&quot;&gt;&lt;img src=&quot;:/images/formula.png&quot; /&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>version: </source>
        <translation>версия: </translation>
    </message>
    <message>
        <source>Simulation menu: Classic integrates Euler&apos;s equations with explicit Euler sub-steps (Iterations/frame a tick); Runge–Kutta 4 takes the same sub-steps with the classical fourth-order method; Implicit midpoint keeps the energy and the angular momentum to rounding error; Exact turns the body along the closed-form solution of the motion started from the panel. The exact motion from the same start can be shown as a ghost, and the plot adds how far the body is off it. Each trace follows the negative end of its axis.</source>
        <translation>Меню «Моделирование»: «Классическое» интегрирует уравнения Эйлера явными шагами метода Эйлера (Итерации/кадр за такт); «Рунге–Кутта 4» делает те же шаги классическим методом четвёртого порядка; «Неявная средняя точка» сохраняет энергию и момент импульса с точностью до ошибок округления; «Точное» поворачивает тело по решению в замкнутой форме для движения, заданного на панели. Точное движение из того же начала можно показать призраком, а на графике появляется, насколько тело от него отклонилось. Каждый след идёт за отрицательным концом своей оси.</translation>
    </message>
    <message>
        <source>Licence: GNU General Public License, version 3 or later</source>
        <translation>Лицензия: GNU General Public License, версия 3 или более поздняя</translation>
    </message>
</context>
<context>
    <name>GyroCsvDialog</name>
    <message>
        <source>Columns of the recording</source>
        <translation>Столбцы записи</translation>
    </message>
    <message>
        <source>Pick the time column and the three angular-velocity columns, with their units.</source>
        <translation>Выберите столбец времени и три столбца угловой скорости, с их единицами.</translation>
    </message>
    <message>
        <source>&amp;Separator:</source>
        <translation>&amp;Разделитель:</translation>
    </message>
    <message>
        <source>&amp;Decimal comma</source>
        <translation>Десятичная &amp;запятая</translation>
    </message>
    <message>
        <source>First line &amp;names the columns</source>
        <translation>Первая строка — &amp;названия столбцов</translation>
    </message>
    <message>
        <source>&amp;Time:</source>
        <translation>&amp;Время:</translation>
    </message>
    <message>
        <source>ω &amp;x:</source>
        <translation>ω &amp;x:</translation>
    </message>
    <message>
        <source>ω &amp;y:</source>
        <translation>ω &amp;y:</translation>
    </message>
    <message>
        <source>ω &amp;z:</source>
        <translation>ω &amp;z:</translation>
    </message>
    <message>
        <source>The first rows:</source>
        <translation>Первые строки:</translation>
    </message>
    <message>
        <source>Comma</source>
        <translation>Запятая</translation>
    </message>
    <message>
        <source>Semicolon</source>
        <translation>Точка с запятой</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>Табуляция</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Пробел</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>секунды</translation>
    </message>
    <message>
        <source>milliseconds</source>
        <translation>миллисекунды</translation>
    </message>
    <message>
        <source>rad/s</source>
        <translation>рад/с</translation>
    </message>
    <message>
        <source>degrees/s</source>
        <translation>градусы/с</translation>
    </message>
    <message>
        <source>Pick a column for the time and for each component of ω.</source>
        <translation>Выберите столбец для времени и для каждой компоненты ω.</translation>
    </message>
    <message>
        <source>The time and the three components must be four different columns.</source>
        <translation>Время и три компоненты должны быть в четырёх разных столбцах.</translation>
    </message>
</context>
<context>
    <name>TossesWindow</name>
    <message>
        <source>Tosses</source>
        <translation>Броски</translation>
    </message>
    <message>
        <source>&amp;Drop toss</source>
        <translation>&amp;Убрать бросок</translation>
    </message>
    <message>
        <source>&amp;Phase portrait</source>
        <translation>&amp;Фазовый портрет</translation>
    </message>
    <message>
        <source>&amp;Use this body</source>
        <translation>&amp;Взять это тело</translation>
    </message>
    <message>
        <source>Save as p&amp;reset…</source>
        <translation>Сохранить как &amp;набор…</translation>
    </message>
    <message>
        <source>&amp;Export table…</source>
        <translation>&amp;Экспорт таблицы…</translation>
    </message>
    <message>
        <source>Fit &amp;air drag</source>
        <translation>Учесть &amp;сопротивление воздуха</translation>
    </message>
    <message>
        <source>Fit the recording again with a drag torque in the flight: its coefficient goes into the joint row</source>
        <translation>Подогнать запись заново с моментом сопротивления воздуха в полёте: его коэффициент появится в строке совместной подгонки</translation>
    </message>
    <message>
        <source>Drag c, 1/rad</source>
        <translation>Сопротивление c, 1/рад</translation>
    </message>
    <message>
        <source>fitted motion with air drag</source>
        <translation>подогнанное движение с сопротивлением воздуха</translation>
    </message>
    <message>
        <source>Tosses: %1</source>
        <translation>Броски: %1</translation>
    </message>
    <message>
        <source>Start, s</source>
        <translation>Начало, с</translation>
    </message>
    <message>
        <source>End, s</source>
        <translation>Конец, с</translation>
    </message>
    <message>
        <source>Duration, s</source>
        <translation>Длительность, с</translation>
    </message>
    <message>
        <source>Mean |ω|, rad/s</source>
        <translation>Средняя |ω|, рад/с</translation>
    </message>
    <message>
        <source>Flips</source>
        <translation>Переворот</translation>
    </message>
    <message>
        <source>I₁</source>
        <translation>I₁</translation>
    </message>
    <message>
        <source>I₂</source>
        <translation>I₂</translation>
    </message>
    <message>
        <source>I₃</source>
        <translation>I₃</translation>
    </message>
    <message>
        <source>ω₀x, rad/s</source>
        <translation>ω₀x, рад/с</translation>
    </message>
    <message>
        <source>ω₀y, rad/s</source>
        <translation>ω₀y, рад/с</translation>
    </message>
    <message>
        <source>ω₀z, rad/s</source>
        <translation>ω₀z, рад/с</translation>
    </message>
    <message>
        <source>RMS, rad/s</source>
        <translation>СКО, рад/с</translation>
    </message>
    <message>
        <source>Flip period, measured, s</source>
        <translation>Период переворота, измеренный, с</translation>
    </message>
    <message>
        <source>Flip period, fitted, s</source>
        <translation>Период переворота, по подгонке, с</translation>
    </message>
    <message>
        <source>Clipped samples</source>
        <translation>Отсчёты за пределом датчика</translation>
    </message>
    <message>
        <source>Bias x, y, z, rad/s</source>
        <translation>Смещение x, y, z, рад/с</translation>
    </message>
    <message>
        <source>Rotation x, y, z, °</source>
        <translation>Поворот x, y, z, °</translation>
    </message>
    <message>
        <source>Double-click to move the toss's start</source>
        <translation>Двойной щелчок — сдвинуть начало броска</translation>
    </message>
    <message>
        <source>Double-click to move the toss's end</source>
        <translation>Двойной щелчок — сдвинуть конец броска</translation>
    </message>
    <message>
        <source>ω, rad/s</source>
        <translation>ω, рад/с</translation>
    </message>
    <message>
        <source>fitted free motion</source>
        <translation>подогнанное свободное движение</translation>
    </message>
    <message>
        <source>residual, rad/s</source>
        <translation>невязка, рад/с</translation>
    </message>
    <message>
        <source>time in the recording, s</source>
        <translation>время в записи, с</translation>
    </message>
    <message>
        <source>Joint fit</source>
        <translation>Общая подгонка</translation>
    </message>
    <message>
        <source>Toss %1</source>
        <translation>Бросок %1</translation>
    </message>
    <message>
        <source>ill-determined</source>
        <translation>не определён</translation>
    </message>
    <message>
        <source>%1 ± %2</source>
        <translation>%1 ± %2</translation>
    </message>
    <message>
        <source>no toss found</source>
        <translation>бросков не найдено</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>no</source>
        <translation>нет</translation>
    </message>
    <message numerus="yes">
        <source>%n toss(es) over %1 s, %2 samples</source>
        <translation>
            <numerusform>%n бросок за %1 с, отсчётов: %2</numerusform>
            <numerusform>%n броска за %1 с, отсчётов: %2</numerusform>
            <numerusform>%n бросков за %1 с, отсчётов: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Сохранить как набор</translation>
    </message>
    <message>
        <source>Name of the preset:</source>
        <translation>Название набора:</translation>
    </message>
    <message>
        <source>Export table</source>
        <translation>Экспорт таблицы</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Файлы CSV (*.csv)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Внимание</translation>
    </message>
    <message>
        <source>Can't write to %1</source>
        <translation>Не удалось записать в %1</translation>
    </message>
</context>
</TS>
