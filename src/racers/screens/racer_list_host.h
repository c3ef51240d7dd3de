#pragma once

// The main racer screen as the racer list needs it when the list closes.
class RacerListHost {
public:
    // The racer list has closed: hide the import button's focus frame and give the focus to the
    // send button.
    virtual void racerListClosed() = 0;

protected:
    ~RacerListHost() = default;
};
