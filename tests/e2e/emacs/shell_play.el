;;; shell_play.el --- plays kax in Emacs's shell, as a player there would  -*- lexical-binding: t -*-
;;
;; emacs --batch -Q -l shell_play.el, with KAX_BINARY the program, KAX_SYS_FUTEX the number
;; of the futex system call, and KAX_LINES the lines to send, one a line of this variable
;; (an empty one is RET alone). Starts M-x shell (TERM=dumb), runs kax in it, and sends each
;; line once kax waits for a key with no time limit (its main thread asleep in a futex wait
;; without a timeout, unchanged for a while). Prints the shell buffer, then "status: N".

(require 'shell)

(defvar kax-binary (getenv "KAX_BINARY"))
(defvar kax-futex (string-to-number (getenv "KAX_SYS_FUTEX")))
(defvar kax-lines (split-string (getenv "KAX_LINES") "\n"))
(defvar kax-deadline-seconds 10)
(defvar kax-quiet-seconds 0.1)

(defun kax-file (name)
  (with-temp-buffer
    (insert-file-contents name)
    (buffer-string)))

(defun kax-untimed-wait (pid)
  "What PID's main thread shows while it waits without a timeout, else nil."
  (let ((task (format "/proc/%d/task/%d/" pid pid)))
    (ignore-errors
      (let* ((fields (split-string (kax-file (concat task "syscall"))))
             (op (string-to-number (substring (nth 2 fields) 2) 16)))
        (when (and (= (string-to-number (nth 0 fields)) kax-futex)
                   (= (logand op (lognot 384)) 0)  ; FUTEX_WAIT, private or not
                   (equal (nth 4 fields) "0x0"))
          (let ((status (kax-file (concat task "status"))))
            (string-match "voluntary_ctxt_switches:.*" status)
            (concat (nth 1 fields) (nth 3 fields) (match-string 0 status))))))))

(defun kax-wait-for-key (proc pid)
  "Waits until PID waits for a key, reading PROC's output meanwhile; nil at the deadline."
  (let ((until (+ (float-time) kax-deadline-seconds))
        (seen nil)
        (since (float-time))
        (done nil))
    (while (and (not done) (< (float-time) until) (process-live-p proc))
      (accept-process-output proc 0.02)
      (let ((look (kax-untimed-wait pid)))
        (cond ((or (null look) (not (equal look seen)))
               (setq seen look since (float-time)))
              ((>= (- (float-time) since) kax-quiet-seconds)
               (setq done t)))))
    done))

(let* ((explicit-shell-file-name "/bin/sh")
       (buffer (shell "*kax*"))
       (proc (get-buffer-process buffer))
       (pid (process-id proc))
       (failed nil))
  (with-current-buffer buffer
    (goto-char (point-max))
    (insert "exec " kax-binary)
    (comint-send-input)
    (dolist (line kax-lines)
      (unless failed
        (if (not (kax-wait-for-key proc pid))
            (setq failed t)
          (goto-char (point-max))
          (insert line)
          (comint-send-input))))
    (let ((until (+ (float-time) kax-deadline-seconds)))
      (while (and (process-live-p proc) (< (float-time) until))
        (accept-process-output proc 0.05)))
    (princ (buffer-substring-no-properties (point-min) (point-max)))
    (princ (format "\nstatus: %s\n"
                   (if (process-live-p proc) "running" (process-exit-status proc))))))
