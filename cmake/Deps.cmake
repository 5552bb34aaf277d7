# Every outside library is found once here, as an imported target or a pkg-config module.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs videoio photo xphoto objdetect)
# The program's libraries link OpenCV's computing modules only. Its file and video readers
# (imgcodecs, videoio) map about 150 more libraries; the program reaches them through the
# module of platform/media/videoio, loaded when a video or webcam opens; the object
# detector likewise through app/engine/face/cascade. Tests, benches and tools link
# ${OpenCV_LIBS}, all of them.
set(QV_OPENCV_LIBS opencv_core opencv_imgproc opencv_photo opencv_xphoto)
find_package(pugixml REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SDL2 REQUIRED)

pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
# the composed normal form of text (the tweet count)
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
# internationalized domain names in their ASCII form (the tweet count's label lengths)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
# the desktop's Secret Service (keychain items)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
