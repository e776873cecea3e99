/*
 * Keeps one finished HTTP response per limit and queues it for reads until it is older than
 * fresh_. The map owns one reference to each response, given back when the answer is replaced,
 * forgotten or destroyed with the object. Readers share the lock; changes to the map take it
 * alone.
 */
#include "platform/scores/board_answers.h"

#include <mutex>

BoardAnswers::~BoardAnswers() {
    for (auto& [limit, answer] : answers_) MHD_destroy_response(answer.response);
}

int BoardAnswers::queue(MHD_Connection* connection, const std::string& limit, const Make& make) {
    {
        // Queued under the lock: the library holds the response from then
        // on, and no other thread can let it go before.
        const std::shared_lock<std::shared_mutex> lock(mutex_);
        const auto found = answers_.find(limit);
        if (found != answers_.end() && Clock::now() - found->second.madeAt < fresh_) {
            return MHD_queue_response(connection, static_cast<unsigned>(found->second.status),
                                      found->second.response) == MHD_YES
                       ? found->second.status
                       : 0;
        }
    }
    int status = 0;
    // Made without the lock, so a slow make holds up no other read. Two threads may both make one;
    // the later replaces the earlier.
    MHD_Response* response = make(status);
    if (response == nullptr) return 0;
    const std::unique_lock<std::shared_mutex> lock(mutex_);
    const int sent = MHD_queue_response(connection, static_cast<unsigned>(status), response) == MHD_YES ? status : 0;
    Answer& kept = answers_[limit];
    // This drops only the map's reference: a connection still sending the old response keeps it
    // alive.
    if (kept.response != nullptr) MHD_destroy_response(kept.response);
    kept = Answer{response, status, Clock::now()};
    return sent;
}

void BoardAnswers::forget() {
    const std::unique_lock<std::shared_mutex> lock(mutex_);
    for (auto& [limit, answer] : answers_) MHD_destroy_response(answer.response);
    answers_.clear();
}
