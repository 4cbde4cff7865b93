/*
 * Ties the asynchronous layers to the wxWidgets application and its event processing. The
 * application keeps a threaded layer running from OnInit to OnExit, while the document manager
 * starts a polled layer, registers it for completions and polls it from ProcessEvent and a timer.
 * m_pumping gates both of these routes.
 */
#include "TavrelThreads/wxASIO.h"

#include <algorithm>
#include <climits>

namespace Tavrel {

using TavrelAsynchronous::AsynchronousServicesLayer;

wxAppASIO::~wxAppASIO() = default;

bool wxAppASIO::OnInit() {
  m_asioLayer = AsynchronousServicesLayer::FactoryFunction_GetAsynchronousServicesLayer(
      TavrelAsynchronous::THREADING_TYPE_DEDICATED_THREAD, nullptr);
  m_asioLayer->StartServicing();
  return wxApp::OnInit();
}

int wxAppASIO::OnExit() {
  if (m_asioLayer) m_asioLayer->StopServicing();
  return wxApp::OnExit();
}

void wxAppASIO::GiveOneTimesliceToASIO() {
  // This layer has its own thread as well, so handlers run here on the caller's thread can run at
  // the same time as others on that thread.
  if (m_asioLayer) m_asioLayer->PollReadyHandlers();
}

wxBEGIN_EVENT_TABLE(wxDocManagerASIO, wxDocManager)
    EVT_TIMER(wxDocManagerASIO::ID_ASIO_TIMER, wxDocManagerASIO::OnTimer) wxEND_EVENT_TABLE()

        wxDocManagerASIO::wxDocManagerASIO(long flags, bool initialize, unsigned int periodMs)
    : wxDocManager(flags, initialize),
      m_asioLayer(AsynchronousServicesLayer::FactoryFunction_GetAsynchronousServicesLayer(
          TavrelAsynchronous::THREADING_TYPE_POLLED_BY_OWNER, nullptr)),
      m_periodMs(std::min<unsigned int>(periodMs, INT_MAX))  // the toolkit timer takes an int
{
  m_asioLayer->StartServicing();
  AsynchronousServicesLayer::SetCompletionLayer(m_asioLayer);
  // With a period of 0 there is no timer, and handlers wait for the next processed event or a
  // direct call.
  if (m_periodMs != 0) {
    m_timer = new wxTimer(this, ID_ASIO_TIMER);
    m_timer->Start(int(m_periodMs), wxTIMER_CONTINUOUS);
  }
}

wxDocManagerASIO::~wxDocManagerASIO() {
  // The timer goes first because its ticks use m_asioLayer.
  delete m_timer;
  // Another manager may have registered its layer since; that registration is left in place.
  if (AsynchronousServicesLayer::GetCompletionLayer() == m_asioLayer)
    AsynchronousServicesLayer::SetCompletionLayer(nullptr);
  m_asioLayer.reset();
}

void wxDocManagerASIO::OnTimer(wxTimerEvent& event) {
  if (event.GetId() == ID_ASIO_TIMER) PerformWorkRelatedToASIO();
  event.Skip();
}

bool wxDocManagerASIO::ProcessEvent(wxEvent& event) {
  PerformWorkRelatedToASIO();
  return wxDocManager::ProcessEvent(event);
}

void wxDocManagerASIO::PerformWorkRelatedToASIO() {
  if (m_pumping) m_asioLayer->PollReadyHandlers();
}

void wxDocManagerASIO::SetAsioEvents(bool on) {
  m_pumping = on;
  if (!m_timer) return;
  if (on)
    m_timer->Start(int(m_periodMs), wxTIMER_CONTINUOUS);
  else
    m_timer->Stop();
}

}  // namespace Tavrel
