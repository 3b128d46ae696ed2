#pragma once
// What a recording movie needs from the camera layer: the frame rate and colour
// set of the frames it will be given, and the calls that start and stop feeding
// it. The camera layer installs itself here; without one a movie records grey
// frames at 30 frames per second and is fed by whoever calls addImage.

class CZRMovie;

class MovieAcquisition {
public:
    virtual ~MovieAcquisition() = default;
    virtual double framesPerSecond() const = 0;
    virtual int colourSet() const = 0;
    // Allocates the grab buffers and starts handing frames to `movie`
    // (every (skip + 1)-th frame, the rectangle at left, top of width x height).
    virtual void startFeeding(CZRMovie& movie, int skip, int left, int top, int width, int height) = 0;
    virtual void stopFeeding(CZRMovie& movie) = 0;
    virtual bool isFeeding(const CZRMovie& movie) const = 0;
};

// The process-wide camera layer, or null.
MovieAcquisition* movieAcquisition();
void setMovieAcquisition(MovieAcquisition* acquisition);
