# Sourced by every script: where things lie, which packages are needed, and how to get them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/mivo
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
photograph=/usr/share/backgrounds/mate/nature/TwoWings.jpg # 2560 x 1600, from mate-backgrounds
busy_photograph=/usr/share/backgrounds/mate/abstract/Elephants_3840x2160.jpg # the same package

# Debian's own programs, not others of the same name: only its python3 has Pillow, only its convert is ImageMagick.
export PATH=/usr/bin:/bin:$PATH

build_packages=(cmake ninja-build ccache googletest)
mingw_packages=(g++-mingw-w64-i686-posix libz-mingw-w64-dev dpkg-dev)
wine_packages=(wine wine32:i386 wine64 xvfb)
host_packages=(g++ clang-19 libclang-rt-19-dev lld-19 llvm-19 libpng-dev)
lint_packages=(git g++ clang-format-19 clang-tidy-19 libpng-dev g++-mingw-w64-i686-posix)
format_tool_packages=(libtiff-tools libjpeg-turbo-progs netpbm imagemagick python3-pil ghostscript fonts-dejavu-core
    mate-backgrounds)
bench_packages=(g++ libjpeg-dev libtiff-dev libgif-dev libpng-dev liblzma-dev libleptonica-dev libopencv-imgproc-dev
    libfreeimage-dev)
# For the 32-bit table, the peers are built from Debian's sources (scripts/peers32), but for OpenCV and FreeImage:
# OpenCV's i386 libraries alone, as its -dev packages do not install beside the amd64 ones, with the amd64 headers.
bench32_packages=(gcc-multilib g++-multilib dpkg-dev nasm autoconf automake libtool libopencv-core406:i386
    libopencv-imgproc406:i386 libfreeimage-dev:i386)

die() {
    echo "$*" >&2
    exit 1
}

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# need PACKAGE...
need() {
    local states
    states=$(dpkg-query -W -f '${db:Status-Status}\n' "$@" 2>&1 | sort -u) && [[ $states == installed ]] && return
    echo "Installing what is missing of: $*" >&2
    [[ $* != *:i386* ]] || as_root dpkg --add-architecture i386
    as_root apt-get -qq update >&2
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -qq -o DPkg::Lock::Timeout=600 install --no-install-recommends --no-upgrade "$@" >&2
}

# build PRESET [TARGET...]
build() {
    local folder=$root/build/$1
    [[ -f $folder/build.ninja ]] || cmake -S "$root" --preset "$1" >/dev/null
    local progress=--quiet
    [[ -t 2 ]] && progress=
    flock "$folder/build.lock" ninja -C "$folder" -j "$jobs" $progress "${@:2}" >&2
}

# cached NAME COMMAND...: runs COMMAND once per user in a folder that becomes $cache/NAME when it succeeds.
cached() {
    local folder=$cache/$1
    [[ -d $folder ]] && return
    mkdir -p "$cache"
    (
        flock 9
        [[ -d $folder ]] && exit
        rm -rf "$folder.part"
        mkdir "$folder.part"
        cd "$folder.part"
        "${@:2}" >&2 9>&-
        mv "$folder.part" "$folder"
    ) 9>"$folder.lock"
}

# private_apt TYPE SUFFIX: until the script ends, apt sees only the machine's Debian mirrors, with the given type
# (deb or deb-src) and suffix to the suite. Its state lies in ./apt; the system's settings are not touched.
private_apt() {
    mkdir -p apt/lists/partial apt/cache/archives/partial apt/none
    [[ -n $(debian_mirrors) ]] || as_root apt-get -qq update
    debian_mirrors | awk -v type="$1" -v suffix="$2" 'suffix == "" || $2 !~ /-/ { print type, $1, $2 suffix, "main" }' \
        >apt/sources.list
    cat >apt/config <<CONFIG
Dir::Etc::sourcelist "$PWD/apt/sources.list";
Dir::Etc::sourceparts "$PWD/apt/none";
Dir::State::lists "$PWD/apt/lists";
Dir::Cache "$PWD/apt/cache";
APT::Sandbox::User "$(id -un)";
CONFIG
    export APT_CONFIG=$PWD/apt/config
    apt-get -qq update
}

debian_mirrors() {
    apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 'Origin: Debian' 'Identifier: Packages' | sort -u
}

# c_files [PATH...]: the C and C++ files at or under the paths, or in the whole project.
c_files() {
    (($#)) || set -- "$root"
    git ls-files --cached --others --exclude-standard -- "$@" | while read -r file; do
        if [[ -f $file && $file =~ \.(c|cpp|h)$ ]]; then realpath "$file"; fi
    done
}
