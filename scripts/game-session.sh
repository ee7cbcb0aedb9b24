# Sourced by scripts/arm-session and scripts/arm-costs: the whole game played
# headless from a button script on the virtual clock, in a folder of its own.

# session_folder RUN DIR: DIR becomes a folder the game of run folder RUN plays
# in: the data set and the GL ES driver linked in, an empty "Music/".
session_folder() {
  local run=$1 dir=$2
  rm -rf "$dir"
  mkdir -p "$dir/Music"
  ln -s "$run/Data" "$dir/Data"
  ln -s "$run/libopengles_lite.so" "$dir/libopengles_lite.so"
}

# expand_script FILE: the button script with one line per frame: comments and
# blank lines dropped, "*N" written out.
expand_script() {
  awk '{
    sub(/#.*/, ""); gsub(/^[ \t]+|[ \t]+$/, "")
    if ($0 == "") next
    n = 1
    if (match($0, /\*[ \t]*[0-9]+$/)) {
      n = substr($0, RSTART + 1) + 0
      $0 = substr($0, 1, RSTART - 1); gsub(/[ \t]+$/, "")
    }
    for (i = 0; i < n; i++) print
  }' "$1"
}

# The settings of a scripted session: headless, virtual clock, silent, and
# the GL calls traced without drawing; without a home, so that the player's
# kept settings (volume, last folder, name) are neither read nor written.
session_env=(VELMORA_WINDOW=0 VELMORA_VIRTUAL_CLOCK=1 VELMORA_GL_DRAW=0 SDL_AUDIODRIVER=dummy
             VELMORA_CAPTURE= VELMORA_CAPTURE_FRAMES= VELMORA_RECORD=
             HOME= XDG_CONFIG_HOME= XDG_DATA_HOME=)

# state_frames DIR PROGRAM SCRIPT [ARGUMENT...]: plays the expanded SCRIPT in
# DIR with PROGRAM (a PC build's sonavex) and prints "FRAME STATE" for every
# state the game enters (frames counted from 1), until the script has run
# out; then the game is stopped. The button recorder and the log share the
# standard error stream, so each state line follows the line of its frame.
state_frames() {
  local dir=$1 program=$2 script=$3
  shift 3
  local frames
  frames=$(grep -c . "$script")
  (cd "$dir" && env "${session_env[@]}" VELMORA_REPLAY="$script" VELMORA_RECORD=/dev/stderr VELMORA_GL_TRACE= \
     timeout 600 "$program" "$@" 2>&1 >/dev/null) |
    awk -v last="$frames" '
      /^\[D\] MainApp\/InitState: / { print n, $3; next }
      /^(-|([A-Za-z]+|0x[0-9a-fA-F]+)(\+([A-Za-z]+|0x[0-9a-fA-F]+))*)$/ { if (++n > last) exit }' || true
}

# state_path LOG: the state lines of a game's log.
state_path() {
  grep -E '^\[D\] MainApp/(Init|Exit)State: ' "$1" || true
}

# masked_trace TRACE: a GL trace with pointer values masked (they differ
# between runs and between 32 and 64 bits; enums are written in upper case),
# and the renderer's name, which tells the machine's vector width.
masked_trace() {
  sed -E -e 's/0x[0-9a-f]{5,}/<pointer>/g' -e 's/^(glGetString\(0x1F01\)) = .*/\1 = <renderer>/' "$1"
}
