#pragma once
// Playback of a video as the view's timer drives it: which frame each tick
// shows, when playback stops, looping, and the step (frames per tick) that the
// view doubles and halves.

#include <string>

class CZRMovie;

class VideoPlayback {
public:
    // Starting always resets the step to 1.
    void start(bool loop);
    // Stopping clears looping.
    void stop();
    bool playing() const { return playing_; }
    bool looping() const { return loop_; }

    int step() const { return step_; }
    void doubleStep();
    // Halves the step while it is 2 or more.
    void halveStep();
    // ">>x%1i" with the step while it is above 1, else empty.
    std::string stepMark() const;

    struct Tick {
        int frame = 0;
        bool keepPlaying = true;
    };
    // One timer tick from `current` in a movie of `count` frames. Looping
    // wraps to frame 0 past the last frame. Without looping the tick that
    // finds the last frame shown stops playback and shows frame 0; a larger
    // step lands on the last frame before that, so playback always ends.
    Tick tick(int current, int count);

    // Play and Loop apply to a movie in memory, in a movie file or in an AVI
    // file that is not being recorded.
    static bool canPlay(const CZRMovie* movie);

private:
    bool playing_ = false;
    bool loop_ = false;
    int step_ = 1;
};
