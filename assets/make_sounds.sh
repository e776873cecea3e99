#!/usr/bin/env bash
# Synthesises the game's sounds into this script's folder:
#   shot.ogg   laser zap (fast downward sweep, quick decay)
#   get.ogg    bright three-note rising chime
#   music.ogg  32 s loopable electronic track in A minor (Am F C G)
#
# Needs only Debian packages: sox (with libsox-fmt-all) and vorbis-tools.
# Output is deterministic: sox runs in repeatable mode (-R, fixed noise and
# dither seeds) and oggenc gets a fixed stream serial number.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

RATE=44100

# sox in repeatable mode at our sample rate, mono, 32-bit float intermediates
# (float files keep headroom while layers are mixed; levels are set at the end).
sx() { sox -R -V1 "$@"; }
gen() { # gen OUT EFFECTS...   (synthesised from nothing)
    local out="$1"; shift
    sx -r "$RATE" -c 1 -n -e floating-point -b 32 "$out" "$@"
}
fx() { # fx IN OUT EFFECTS...
    local in="$1" out="$2"; shift 2
    sx "$in" -e floating-point -b 32 "$out" "$@"
}
samples() { soxi -s "$1"; }

# Normalise to -3 dBFS peak, fade the ends, write 16-bit and encode.
finish() { # finish IN NAME QUALITY FADE_IN FADE_OUT
    local in="$1" name="$2" q="$3" fin="$4" fout="$5" n
    n="$(samples "$in")"
    sx "$in" -b 16 -e signed-integer "$work/$name.wav" \
        fade q "$fin" "${n}s" "$fout" gain -n -3
    oggenc -Q -q "$q" -s 20240601 -o "$here/$name.ogg" "$work/$name.wav"
}

# ---------------------------------------------------------------- shot ----
# Two detuned square/saw sweeps falling exponentially, softened by a
# low-pass and shaped by a logarithmic (roughly exponential) decay.
make_shot() {
    local d="$work/shot"; mkdir -p "$d"
    gen "$d/a.wav" synth 0.18 square 2400/160 lowpass 4500
    gen "$d/b.wav" synth 0.18 sawtooth 1800/120 lowpass 3500
    gen "$d/c.wav" synth 0.18 sine 1200/90
    sx -m -v 0.4 "$d/a.wav" -v 0.3 "$d/b.wav" -v 0.5 "$d/c.wav" \
        -e floating-point -b 32 "$d/mix.wav" fade l 0.002 0.18 0.17
    finish "$d/mix.wav" shot 4 0.002 0.005
}

# ----------------------------------------------------------------- get ----
# C6 E6 G6, 55 ms apart; each a sine plus a quieter inharmonic partial
# (x2.76, like a small bell) that dies away faster than the fundamental.
make_get() {
    local d="$work/get"; mkdir -p "$d"
    local len=0.32 i=0 semis
    local -a parts=()
    for semis in 3 7 10; do # semitones above A5 (880 Hz): C6, E6, G6
        local f; f="$(awk -v s="$semis" 'BEGIN { printf "%.3f", 880 * 2 ^ (s / 12) }')"
        gen "$d/f$i.wav" synth "$len" sine "$f" fade l 0.002 "$len" 0.3
        gen "$d/p$i.wav" synth "$len" sine "$(awk -v f="$f" 'BEGIN { print f * 2.76 }')" \
            fade l 0.002 0.12 0.11 pad 0 "$(awk -v l="$len" 'BEGIN { print l - 0.12 }')"
        sx -m -v 0.8 "$d/f$i.wav" -v 0.25 "$d/p$i.wav" -e floating-point -b 32 \
            "$d/n$i.wav" pad "$(awk -v i="$i" 'BEGIN { print i * 0.055 }')" \
            "$(awk -v i="$i" 'BEGIN { print (2 - i) * 0.055 }')"
        parts+=(-v 0.5 "$d/n$i.wav")
        i=$((i + 1))
    done
    sx -m "${parts[@]}" -e floating-point -b 32 "$d/mix.wav"
    finish "$d/mix.wav" get 4 0.001 0.01
}

# --------------------------------------------------------------- music ----
# Grid: a sixteenth note is exactly S16 samples (~120 BPM), so every layer
# lines up to the sample. 16 bars, one chord per bar: Am F C G, four times.
S16=5512
S8=$((S16 * 2))
BEAT=$((S16 * 4))
BAR=$((S16 * 16))
BARS=16

# Pitches are semitones relative to A4 (440 Hz), as sox's %n notation.
CHORD_ROOT=(-24 -28 -21 -26)      # bass roots: A2 F2 C3 G2
CHORD_TONES=("0 3 7 12"           # Am: A4 C5 E5 A5
             "0 3 8 12"           # F:  A4 C5 F5 A5
             "-2 3 7 10"          # C:  G4 C5 E5 G5
             "-2 2 5 10")         # G:  G4 B4 D5 G5
BASS_STEPS=(0 0 12 0 0 7 12 7)    # eighth notes: root, octave, fifth
ARP_A=(0 1 2 3 2 1 2 1 0 1 2 3 2 1 2 3)   # indices into the chord's tones
ARP_B=(0 1 2 3 4 3 2 1 0 1 2 3 4 5 4 3)   # 4, 5 = second and third tone +12

# note CACHEDIR LEN SEMIS WAVE EFFECTS... -> prints the note's file name;
# one file per distinct pitch, reused wherever it is played.
note() {
    local dir="$1" len="$2" semis="$3" wave="$4"; shift 4
    local f="$dir/n${semis}.wav"
    [[ -f "$f" ]] || gen "$f" synth "${len}s" "$wave" "%${semis}" "$@"
    printf '%s\n' "$f"
}

# Concatenate the files listed (one per line) in LIST into OUT.
join_list() { # join_list LIST OUT
    local -a files; mapfile -t files < "$1"
    sx "${files[@]}" -e floating-point -b 32 "$2"
}

# Apply a time effect (echo, reverb) as if the track were already looping:
# process two copies back to back and keep the second, so the tail of the
# last bar rings on into the first and the loop point stays seamless.
loop_fx() { # loop_fx IN OUT EFFECTS...
    local in="$1" out="$2"; shift 2
    local n; n="$(samples "$in")"
    sx "$in" "$in" -e floating-point -b 32 "$out.2x.wav" "$@"
    fx "$out.2x.wav" "$out" trim "${n}s" "${n}s"
}

make_music() {
    local d="$work/music"; mkdir -p "$d"/{bass,arp,pad,drums}
    local bar c step
    : > "$d/bass.list"; : > "$d/arp.list"

    for ((bar = 0; bar < BARS; bar++)); do
        c=$((bar % 4))
        # Bass: filtered sawtooth eighth notes with a plucked decay.
        for step in "${BASS_STEPS[@]}"; do
            note "$d/bass" "$S8" $((CHORD_ROOT[c] + step)) sawtooth \
                lowpass 600 lowpass 900 fade l 0.004 "${S8}s" 0.2 >> "$d/bass.list"
        done
        # Arpeggio: soft triangle sixteenths; the second half of the loop
        # climbs an octave higher for some variation.
        local -a tones pat
        read -r -a tones <<< "${CHORD_TONES[c]}"
        tones+=($((tones[1] + 12)) $((tones[2] + 12)))
        if ((bar < 8)); then pat=("${ARP_A[@]}"); else pat=("${ARP_B[@]}"); fi
        for step in "${pat[@]}"; do
            note "$d/arp" "$S16" "${tones[step]}" triangle \
                lowpass 3000 fade l 0.003 "${S16}s" 0.11 >> "$d/arp.list"
        done
    done
    join_list "$d/bass.list" "$d/bass.wav"
    join_list "$d/arp.list" "$d/arp_dry.wav"
    loop_fx "$d/arp_dry.wav" "$d/arp.wav" echo 0.8 0.9 $((S16 * 3 * 1000 / RATE)) 0.3

    # Pad: each bar a chord an octave below the arpeggio, sine + quiet
    # triangle, swelling in and out within the bar; reverb for width.
    : > "$d/pad.list"
    for c in 0 1 2 3; do
        local -a layers=() tones; local t
        read -r -a tones <<< "${CHORD_TONES[c]}"
        for t in "${tones[@]:0:3}"; do
            gen "$d/pad/s$c$t.wav" synth "${BAR}s" sine "%$((t - 12))"
            gen "$d/pad/t$c$t.wav" synth "${BAR}s" triangle "%$((t - 12))" lowpass 1500
            layers+=(-v 0.2 "$d/pad/s$c$t.wav" -v 0.08 "$d/pad/t$c$t.wav")
        done
        sx -m "${layers[@]}" -e floating-point -b 32 "$d/pad/chord$c.wav" \
            fade h 0.5 "${BAR}s" 0.7
    done
    for ((bar = 0; bar < BARS; bar++)); do
        printf '%s\n' "$d/pad/chord$((bar % 4)).wav" >> "$d/pad.list"
    done
    join_list "$d/pad.list" "$d/pad_dry.wav"
    loop_fx "$d/pad_dry.wav" "$d/pad.wav" reverb 60 50 80

    # Drums, one beat: kick (sine falling 140 -> 45 Hz) on the beat, a short
    # high-passed noise hat on the off-beat eighth; the beat is repeated.
    gen "$d/drums/kick.wav" synth 0.16 sine 140/45 fade q 0.002 0.16 0.14 \
        pad 0 "$((BEAT))s" trim 0 "${BEAT}s"
    gen "$d/drums/hat.wav" synth 0.035 whitenoise highpass 7000 \
        fade l 0.001 0.035 0.033 pad "${S8}s" "$((BEAT))s" trim 0 "${BEAT}s"
    sx -m -v 1.0 "$d/drums/kick.wav" -v 0.25 "$d/drums/hat.wav" \
        -e floating-point -b 32 "$d/drums/beat.wav"
    fx "$d/drums/beat.wav" "$d/drums.wav" repeat $((BARS * 4 - 1))

    sx -m -v 0.55 "$d/bass.wav" -v 0.35 "$d/arp.wav" -v 0.6 "$d/pad.wav" \
        -v 0.6 "$d/drums.wav" -e floating-point -b 32 "$d/mix.wav"
    finish "$d/mix.wav" music 1 0.005 0.005
}

make_shot
make_get
make_music
